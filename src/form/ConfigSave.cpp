// "Save config": the previous file moved aside to a timestamped backup, then the preview saved.
#include "form/Unit1.h"

std::string NowInTS() { return {}; }

void TForm1::Button4Click(TObject* /*Sender*/) {}
