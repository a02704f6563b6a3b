/* The yardstick of the key benchmark: the least a curses program does for a typed key.
 *
 * A full-screen curses program (raw, no echo, keypad on) that shows each typed character where
 * the cursor stands, Backspace rubs out the character before the cursor, the arrow keys move the
 * cursor; one refresh a key. Ctrl-C or q ends it. Built with gcc -O2 ... -lncursesw. */
#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  move(10, 10);
  refresh();
  for (;;) {
    const int key = getch();
    int row, column;
    getyx(stdscr, row, column);
    if (key == 3 || key == 'q') break;
    switch (key) {
      case KEY_BACKSPACE:
      case 127:
      case 8:
        if (column > 0) mvaddch(row, column - 1, ' '), move(row, column - 1);
        break;
      case KEY_LEFT:
        if (column > 0) move(row, column - 1);
        break;
      case KEY_RIGHT:
        if (column < COLS - 1) move(row, column + 1);
        break;
      case KEY_UP:
        if (row > 0) move(row - 1, column);
        break;
      case KEY_DOWN:
        if (row < LINES - 1) move(row + 1, column);
        break;
      default:
        if (key >= ' ' && key < 127) addch((chtype)key);
        break;
    }
    refresh();
  }
  endwin();
  return 0;
}
