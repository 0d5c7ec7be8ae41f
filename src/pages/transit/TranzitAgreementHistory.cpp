/*
 * Builds a modal, read-only form out of whatever columns the given dataset has, one row for each
 * field of its current row. The constructor copies the values into line edits, so the dialog no
 * longer needs the dataset once it is built. TranzitDocumentState supplies the word in the group's
 * caption by comparing the document's originator with the participant's own code.
 */
#include "pages/transit/TranzitAgreementHistory.h"

#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "documents/reference/ParticipantLookups.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Only the current version of the document is asked. No such row, or a blank originator, gives
// "полученный"; the blank test also stops an empty originator from matching an empty own code.
QString TranzitDocumentState(int docId)
{
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(
        QStringLiteral("select originator_code from tranzit_docs where doc_id = :P0 and is_current = 'Y'"), {docId});
    const QString originator = query.IsEmpty() ? QString() : query.Fields(0).AsString().trimmed();
    return !originator.isEmpty() && originator == GetOwnCode() ? QStringLiteral("отправленный")
                                                               : QStringLiteral("полученный");
}

TfrmTranzitAgreementHistory::TfrmTranzitAgreementHistory(TDataSet& agreement, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTranzitAgreementHistory"));
    setWindowTitle(QStringLiteral("История изменения транзитного документа"));
    auto* layout = new QVBoxLayout(this);
    // The first column has to be the document's id, since it is read by position and not by name.
    // An empty dataset gives 0, and the form below then gets no rows.
    const int docId = agreement.IsEmpty() ? 0 : agreement.Fields(0).AsInteger();
    gbAgreement = new QGroupBox(QStringLiteral("%1 (%2)").arg(caption, TranzitDocumentState(docId)), this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(gbAgreement);
    layout->addWidget(scroll, 1);
    auto* form = new QFormLayout(gbAgreement);
    if (!agreement.IsEmpty())
        for (int i = 0; i < agreement.FieldCount(); ++i) {
            const TField& field = agreement.Fields(i);
            auto* value = new QLineEdit(field.AsString(), gbAgreement);
            // Each edit is named after its column, so it can be found by that name.
            value->setObjectName(field.FieldName());
            value->setReadOnly(true);
            form->addRow(field.DisplayLabel(), value);
        }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 560);
}

TfrmTranzitAgreementHistory::~TfrmTranzitAgreementHistory() = default;

void TTranzitAgreementHistoryWindow::ShowTranzitAgreementHistory(TDataSet& agreement, const QString&,
                                                                 const QString& caption)
{
    TfrmTranzitAgreementHistory window(agreement, caption);
    window.exec();
}
