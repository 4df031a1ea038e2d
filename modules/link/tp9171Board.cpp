// The PC link board medium of Ttp9171. Reaching the board's registers needs
// the board port interface, which this build does not have yet: every board
// behaves as on a machine without the board. Opening fails as a failed board
// initialisation does, and no byte passes.
#include "modules/link/tp9171.h"

void Ttp9171::OpenBoard(bool value) {
  ErrorText.clear();
  BoardOpen = false;
  if (value) ErrorText = "плата не установлена";
}

void Ttp9171::OpenBoardAdapter(bool value) { OpenBoard(value); }

int32_t Ttp9171::BoardWriteByte(int32_t, uint8_t) { return -1; }
int32_t Ttp9171::BoardGetByte(int32_t) { return -1; }
int32_t Ttp9171::BoardReadByte(int32_t) { return -1; }

std::string tp9171::ReadBoardName(int32_t) { return ""; }
