#include "editing/frames/OrderDocBase.h"

TfrmOrderDocBase::TfrmOrderDocBase(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Основание"));
    Prepare();
}

TfrmOrderDocBase::~TfrmOrderDocBase() = default;

void TfrmOrderDocBase::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
}

void TfrmOrderDocBase::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
}

bool TfrmOrderDocBase::SyntaxCheck()
{
    return TfrmDirectoryItemBase::SyntaxCheck();
}

void TfrmOrderDocBase::edKVBCodeEnter() {}
void TfrmOrderDocBase::edPartadCodeCodeChange(QObject*, int) {}
void TfrmOrderDocBase::edKVBCodeCodeChange(QObject*, int) {}

bool TfrmOrderDocBase::IsFixedNameKind() const
{
    return false;
}
