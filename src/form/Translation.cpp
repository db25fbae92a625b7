// The language choice: captions from the translation table.
#include "form/Unit1.h"

void TForm1::RG_langueClick(TObject* /*Sender*/) {}
