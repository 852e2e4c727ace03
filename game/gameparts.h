#pragma once
// The program's tables: every folder's part, in the order of their layers,
// and the thing sets a level can name.
void GameInstall(); // installs the tables and the program's hooks; once at start
void GameReset();   // the tables installed and every folder's state as at start
