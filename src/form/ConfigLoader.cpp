// Pre-fills the window from an existing "config.ini".
#include "form/Unit1.h"

void TForm1::LoadConfig() {}
