/*
 * Answers the Bible options from the library of installed Bibles and turns a passage into a verse
 * record in the stored form. Look-ups run through ChosenModule, which picks the Bible, then
 * LookUpVerse, which shapes topic, reference and text and hands them to VerseOfRecord for the
 * final say. The Bibles object is shared by the steps and holds the opened library or the reason
 * it could not be opened. Adding takes two calls in order: VerseToAdd finds the verse without
 * touching the data files, then AddVerse writes it.
 */
#include "datatools/bible_tools.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "common/verse_files.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/env/host.h"
#include "console/pc/cp437.h"
#include "datatools/import_verses.h"
#include "datatools/tool_support.h"
#include "datatools/verse_text.h"

namespace datatools {
namespace {

constexpr const char* kKingJames = "KJV";
constexpr const char* kInstallOne =
    "no Bible is installed: install one, for example with sudo apt-get install sword-text-kjv";

// "KJV (engKJV2006eb), WEB (engWEB)".
std::string Listed(const std::vector<bible::Module>& modules) {
  std::string list;
  for (const bible::Module& module : modules)
    list += (list.empty() ? "" : ", ") + module.abbreviation + " (" + module.name + ")";
  return list;
}

// The module the look-ups use, as the Bible chosen says (Bibles, bible_tools.h); nothing, with
// `problem`, when there is none or the choice is not clear.
std::optional<bible::Module> ChosenModule(Bibles& bibles, std::string* problem) {
  bible::Library* library = bibles.Library(problem);
  if (library == nullptr) return std::nullopt;
  const std::vector<bible::Module> modules = library->Modules();
  if (modules.empty()) {
    *problem = kInstallOne;
    return std::nullopt;
  }
  const std::string& chosen = bibles.chosen();
  // With no choice made the search is for "kjv"; both sides are lower-cased, so a choice of
  // "engweb" finds the module engWEB.
  const std::string wanted = console::AsciiLower(chosen.empty() ? kKingJames : chosen);
  for (const bible::Module& module : modules) {
    if (console::AsciiLower(module.abbreviation) == wanted ||
        console::AsciiLower(module.name) == wanted)
      return module;
  }
  // A Bible asked for by name is never replaced by another, even when just one is installed.
  if (!chosen.empty()) {
    *problem = "no Bible named " + chosen + " is installed; installed: " + Listed(modules);
  } else if (modules.size() == 1) {
    return modules.front();
  } else {
    *problem = "choose a Bible with --bible NAME or KOLVANDRA_BIBLE; installed: " + Listed(modules);
  }
  return std::nullopt;
}

// The first `most` characters of a UTF-8 text.
std::string FirstCharacters(std::string_view text, std::size_t most) {
  // Bytes of the form 10xxxxxx continue a character, so the cut falls just before the first byte
  // of character `most` + 1 and never inside one. With `most` 2, "aéb" stops at byte 3 and gives
  // "aé".
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == most) break;
  }
  return std::string(text.substr(0, at));
}

// Counts the bytes that begin a character: "é" is two bytes in UTF-8 but counts as 1. The field
// widths are in characters, so size() would refuse accented text too early.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The marks of typesetting that a typed verse writes in ASCII.
constexpr std::pair<std::string_view, std::string_view> kTypeset[] = {
    {"\u2018", "'"},  {"\u2019", "'"},   {"\u201A", "'"}, {"\u201B", "'"}, {"\u201C", "'"},
    {"\u201D", "'"},  {"\u201E", "'"},   {"\u201F", "'"}, {"\u2032", "'"}, {"\u2033", "'"},
    {"\u2010", "-"},  {"\u2011", "-"},   {"\u2012", "-"}, {"\u2013", "-"}, {"\u2014", "--"},
    {"\u2015", "--"}, {"\u2026", "..."},
};

// The verses' words (as the Bible gives them: one blank between words) as one stored text
// (UTF-8): joined by a blank, a verse the Bible leaves out left out, the marks of typesetting in
// ASCII.
std::string StoredText(const std::vector<std::string>& verses) {
  std::string text;
  for (const std::string& verse : verses) {
    // Skipping before the blank is added keeps a left-out verse from leaving two blanks in a row.
    if (verse.empty()) continue;
    if (!text.empty()) text += ' ';
    for (std::size_t at = 0; at < verse.size(); ++at) {
      const auto typeset =
          std::find_if(std::begin(kTypeset), std::end(kTypeset), [&](const auto& mark) {
            return std::string_view(verse).substr(at, mark.first.size()) == mark.first;
          });
      if (typeset == std::end(kTypeset)) {
        text += verse[at];
      } else {
        // Curly double quotes become single ones as well: a double quote inside a field would end
        // it early in CURFILE.DTA, whose fields stand in double quotes.
        text += typeset->second;
        // The loop's own ++at takes the last byte of the mark: a three-byte dash moves `at` by 2
        // here and by 1 there.
        at += typeset->first.size() - 1;
      }
    }
  }
  return text;
}

// The verse of the reference, or nothing with the reason said on `err`, naming the reference.
std::optional<common::VerseRecord> VerseOrSay(Bibles& bibles, const std::string& reference,
                                              const std::string& topic, std::ostream& err) {
  std::string problem;
  std::optional<common::VerseRecord> verse = LookUpVerse(bibles, reference, topic, &problem);
  if (!verse) console::ReportLine(err, problem);
  return verse;
}

}  // namespace

Bibles::Bibles(Open open, std::string chosen)
    : open_(std::move(open)), chosen_(std::move(chosen)) {}

// The caller keeps ownership: opened_ stays null, and as library_ is already set the empty open_
// is never called.
Bibles::Bibles(bible::Library& library, std::string chosen)
    : chosen_(std::move(chosen)), library_(&library) {}

Bibles::~Bibles() = default;

bible::Library* Bibles::Library(std::string* problem) {
  // A failure is remembered in problem_, so the opening is tried only once and later calls report
  // the same reason.
  if (library_ == nullptr && problem_.empty()) {
    opened_ = open_(&problem_);
    library_ = opened_.get();
    // An empty problem_ would make the next call open the library again, so a silent failure gets
    // words here.
    if (library_ == nullptr && problem_.empty()) problem_ = "the Bibles cannot be read";
  }
  if (library_ == nullptr) *problem = problem_;
  return library_;
}

std::optional<common::VerseRecord> LookUpVerse(Bibles& bibles, std::string_view reference,
                                               std::string_view topic, std::string* problem) {
  const std::optional<bible::Module> module = ChosenModule(bibles, problem);
  bible::Lookup lookup;
  // Not null here: ChosenModule has already got this library, and Bibles keeps it.
  if (module) lookup = bibles.Library(problem)->Look(module->name, reference);
  // Without a module `lookup` stays as it was made, so both failures end here; the reason is then
  // the one ChosenModule left in `problem`.
  if (!lookup.passage) {
    *problem = std::string(reference) + ": " + (module ? lookup.problem : *problem);
    return std::nullopt;
  }
  const bible::Passage& passage = *lookup.passage;
  std::string text = StoredText(passage.verses);
  if (text.empty()) {
    *problem = module->abbreviation + " has no text for " + passage.reference;
    return std::nullopt;
  }
  // "Heb 11:1 KJV" is 12 characters and keeps its abbreviation.
  std::string stored_reference = passage.reference + " " + module->abbreviation;
  if (CharacterCount(stored_reference) > static_cast<std::size_t>(common::kReferenceWidth))
    stored_reference = passage.reference;
  // Only the book's name is cut to the width; a topic the caller gives goes on whole, to be judged
  // by VerseOfRecord.
  const std::string stored_topic =
      topic.empty() ? FirstCharacters(console::AsciiUpper(passage.book_name),
                                      static_cast<std::size_t>(common::kTopicWidth))
                    : std::string(topic);
  std::vector<std::string> reasons;
  // The fields go in the order topic, reference, text.
  TableRecord record;
  record.field_count = 3;
  for (std::string field : {stored_topic, stored_reference, std::move(text)}) {
    // Counted before the next line moves the field's text away.
    const auto characters = static_cast<std::int64_t>(CharacterCount(field));
    record.fields.push_back({std::move(field), characters, false});
  }
  std::optional<common::VerseRecord> verse = VerseOfRecord(record, reasons);
  problem->clear();
  if (!verse) *problem = reference;
  // Gives "REFERENCE: first reason; second reason".
  for (std::size_t i = 0; i < reasons.size(); ++i) *problem += (i == 0 ? ": " : "; ") + reasons[i];
  return verse;
}

int ListBibles(Bibles& bibles, std::ostream& out, std::ostream& err) {
  std::string problem;
  bible::Library* library = bibles.Library(&problem);
  if (library == nullptr) {
    console::ReportLine(err, problem);
    return 1;
  }
  const std::vector<bible::Module> modules = library->Modules();
  if (modules.empty()) {
    console::ReportLine(err, kInstallOne);
    return 1;
  }
  for (const bible::Module& module : modules)
    out << module.abbreviation << '\t' << module.name << '\t' << module.description << '\n';
  return 0;
}

int LookUpReference(Bibles& bibles, const std::string& reference, std::ostream& out,
                    std::ostream& err) {
  const std::optional<common::VerseRecord> verse = VerseOrSay(bibles, reference, "", err);
  if (!verse) return 1;
  out << ToUnicode(verse->reference) << '\t' << ToUnicode(verse->text) << '\n';
  return 0;
}

std::optional<common::VerseRecord> VerseToAdd(Bibles& bibles, const std::string& reference,
                                              const std::string& topic, std::ostream& err) {
  // The topics F1 takes as commands, which it never stores.
  if (topic == "#" || topic == "NEXT") {
    console::ReportLine(err, reference + ": the topic \"" + topic + "\" is F1's command to " +
                                 (topic == "#" ? "leave" : "take the next seed verse") +
                                 ", which F1 never stores");
    return std::nullopt;
  }
  return VerseOrSay(bibles, reference, topic, err);
}

int AddVerse(const common::VerseRecord& verse, std::ostream& out) {
  EndOnFailure();
  common::Settings settings;
  // Only the back review file's name is taken over; the other settings keep their defaults.
  settings.back_review_file = SettingsOrEnd().back_review_file;
  common::VerseTable verse_table;
  common::LoadCurrentReview(verse_table);
  // Slot 0 is where PushNewVerse is given the new verse, so it is filled after the load, which
  // fills the table from the file.
  verse_table[0] = verse;
  // Copied before the push, which works on the table itself, so that the message can still name
  // the verse in slot 10.
  const common::VerseRecord oldest = verse_table[10];
  common::PushNewVerse(settings, verse_table);
  auto shown = [](const common::VerseRecord& v) {
    return ToUnicode(v.reference) + " (" + ToUnicode(v.topic) + ")";
  };
  out << "added " << shown(verse) << " to " << common::kCurrentFile << '\n';
  // An empty topic means slot 10 held no verse, so nothing is reported as moved.
  if (!oldest.topic.empty())
    out << "moved " << shown(oldest) << " to the end of " << ToUnicode(settings.back_review_file)
        << '\n';
  return 0;
}

}  // namespace datatools
