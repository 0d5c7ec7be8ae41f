/*
 * Keeps the kinds a new transit dialog is started with, and wraps such a dialog as an
 * INewDocDialog that forwards to it.
 */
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

namespace {

class TNewTranzitDialogRun final : public INewDocDialog
{
public:
    explicit TNewTranzitDialogRun(TfrmBaseNewTranzit* dialog) : m_dialog(dialog) {}
    // The run owns the dialog, so DocId must be read before the run is released. Deleting a
    // QWidget also detaches it from its parent; the run must go before that parent does.
    ~TNewTranzitDialogRun() override { delete m_dialog; }
    bool Execute() override { return m_dialog->exec() == QDialog::Accepted; }
    int DocId() const override { return m_dialog->DocId; }
    void RollBackCount() override { m_dialog->RollBackCount(); }

private:
    TfrmBaseNewTranzit* m_dialog;
};

} // namespace

std::unique_ptr<INewDocDialog> NewTranzitDialogRun(TfrmBaseNewTranzit* dialog)
{
    return std::make_unique<TNewTranzitDialogRun>(dialog);
}
