// Once a second every configured folder is tested and coloured; the gate on "Validez".
#include "form/Unit1.h"

bool IsDirectoryWriteable(const std::string& /*AName*/) { return false; }

void TForm1::Timer1Timer(TObject* /*Sender*/) {}

void TForm1::RadioGroup1Click(TObject* /*Sender*/) {}
