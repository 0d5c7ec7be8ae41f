#include "import/dialogs/BaseNewTranzit.h"

TfrmBaseNewTranzit::TfrmBaseNewTranzit(QWidget* parent) : TfrmBaseDialog(parent) {}

TfrmBaseNewTranzit::~TfrmBaseNewTranzit() = default;

void TfrmBaseNewTranzit::SetTranzitType(TTranzitDocType value)
{
    FTranzitType = value;
}

void TfrmBaseNewTranzit::SetExtType(TDocTypeExt value)
{
    FExtType = value;
}
