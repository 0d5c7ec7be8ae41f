/*
 * Shows one payment requisite set in a modal dialog and carries the outcome back to the page's
 * datasets. ShowPaymentReqForm narrows the lines to the set, builds the TPaymentReqSetEdit that
 * remembers the starting state, runs the form and then confirms or cancels through it. In the form
 * most edits are bound to the set's row, while the fixing date and the KPP are plain controls that
 * are filled from add_info and written back to it on OK. Changes to the lines recompute whether
 * the KPP is required, which decides its colour and one of the checks made on OK.
 */
#include "directories/requisites/PaymentRequisitions.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "directories/requisites/PaymentReqRules.h"
#include "directories/requisites/PaymentReqSec.h"
#include "directories/requisites/PaymentReqSetEdit.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row of a requisites frame: the label, the column it edits and the longest text allowed. An
// empty caption marks the continuation of the row above, as Ow_acc_n2 continues Ow_acc_n1.
struct TPayReqFormColumn
{
    const char* caption;
    const char* field;
    int length;
};

// The ruble requisites, in their order on the frame.
const TPayReqFormColumn kPayReqFormRubleColumns[] = {
    {"Наименование банка", "bank_name", 120}, {"Город банка", "bank_city", 120}, {"БИК банка", "bank_bic", 9},
    {"Корр./счет банка", "bank_corr", 35},    {"ИНН", "INN", 12},                {"Наименование", "pay_name", 120},
    {"Номер счета", "pay_accoun", 35},        {"Необходимое дополнение \r\nв назначении платежа", "addition", 80},
};

// The currency requisites: the beneficiary, its bank and the intermediary bank.
const TPayReqFormColumn kPayReqFormCurrencyColumns[] = {
    {"Код валюты", "Currency_c", 3},
    {"Наименование получателя", "Ow_acc_n1", 35},
    {"", "Ow_acc_n2", 35},
    {"Адрес получателя", "Ow_addr1", 35},
    {"", "Ow_addr2", 35},
    {"ИНН", "Owner_inn", 12},
    {"ИИН", "Owner_iin", 12},
    {"SWIFT код получателя", "Ow_swift", 11},
    {"Номер счета", "Ow_acc", 35},
    {"Наименование банка получателя", "Ow_bn_n1", 35},
    {"", "Ow_bn_n2", 35},
    {"Адрес банка получателя", "Ow_bn_a1", 35},
    {"", "Ow_bn_a2", 35},
    {"БИК банка (RUIG)", "Ow_b_bic", 9},
    {"SWIFT код банка получателя", "Ow_b_swift", 11},
    {"Счет в банке-посреднике", "Bank_acc_c", 35},
    {"Наименование банка-посредника", "Md_bn_n1", 35},
    {"", "Md_bn_n2", 35},
    {"Адрес банка-посредника", "Md_bn_a1", 35},
    {"", "Md_bn_a2", 35},
    {"SWIFT код банка-посредника", "Md_b_swift", 11},
    {"БИК банка-посред\r\nника (RUIG)", "Md_b_bic", 9},
};

const QString kPayReqFormAddInfo = QStringLiteral("add_info");
const QString kPayReqFormReadOnlyMark = QStringLiteral(" [Только просмотр]");

} // namespace

TPaymentReqForm::TPaymentReqForm(QWidget* parent)
    : QDialog(parent), m_dsPayReq(std::make_unique<TDataSource>()), m_dsPayReqSec(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("PaymentReqForm"));
    m_caption = QStringLiteral("Рублевые платежные реквизиты");
    setWindowTitle(m_caption);
    auto* layout = new QVBoxLayout(this);
    // Builds a frame from a column table. Each edit is named "ed" plus its column, so bank_bic
    // becomes "edbank_bic" with at most 9 characters; FieldEdit relies on this naming, and a
    // renamed edit would read as empty in the checks of done.
    const auto frameOf = [this, layout](const QString& name, const auto& columns) {
        auto* frame = new QWidget(this);
        frame->setObjectName(name);
        auto* grid = new QGridLayout(frame);
        for (const TPayReqFormColumn& column : columns) {
            const QString field = QString::fromLatin1(column.field);
            AddEditRow(*grid, QString::fromUtf8(column.caption),
                       PageBuilder::TextEdit(frame, QStringLiteral("ed") + field, field, column.length));
        }
        layout->addWidget(frame);
        return frame;
    };
    frmRubleRequisitions = frameOf(QStringLiteral("frmRubleRequisitions"), kPayReqFormRubleColumns);
    frmCurrencyRequisitions = frameOf(QStringLiteral("frmCurrencyRequisitions"), kPayReqFormCurrencyColumns);

    frmAddInfo = new QWidget(this);
    frmAddInfo->setObjectName(QStringLiteral("frmAddInfo"));
    auto* info = new QGridLayout(frmAddInfo);
    lbAddInfo = new QLabel(frmAddInfo);
    mmAddInfo = new TDBMemo(frmAddInfo);
    mmAddInfo->setObjectName(QStringLiteral("mmAddInfo"));
    // Only the column is given here, since no dataset exists yet; the form's controls are bound
    // later, in Bind.
    mmAddInfo->SetDataSource(nullptr, kPayReqFormAddInfo);
    edFixingDate = new TkvbDateEdit(frmAddInfo);
    edFixingDate->setObjectName(QStringLiteral("edFixingDate"));
    lbKpp = new QLabel(QStringLiteral("КПП"), frmAddInfo);
    // Not tied to a column: UpdateAddInfo fills it from add_info and done writes it back.
    edKpp = new QLineEdit(frmAddInfo);
    edKpp->setObjectName(QStringLiteral("edKpp"));
    edKpp->setMaxLength(kKppLength);
    info->addWidget(lbAddInfo, 0, 0);
    info->addWidget(mmAddInfo, 0, 1, 1, 3);
    info->addWidget(edFixingDate, 1, 1);
    info->addWidget(lbKpp, 1, 2);
    info->addWidget(edKpp, 1, 3);
    AddEditRow(*info, QStringLiteral("Код реквизитов в сделках"),
               PageBuilder::TextEdit(frmAddInfo, QStringLiteral("edProperCod"), QStringLiteral("proper_cod"), 30));
    layout->addWidget(frmAddInfo);

    grdPaymentReq = new TFiltereddxDBGrid(this);
    grdPaymentReq->setObjectName(QStringLiteral("grdPaymentReq"));
    layout->addWidget(grdPaymentReq);
    auto* lineButtons = new QHBoxLayout;
    bt_Add = new QPushButton(QStringLiteral("Добавить"), this);
    bt_Edit = new QPushButton(QStringLiteral("Изменить"), this);
    bt_Del = new QPushButton(QStringLiteral("Удалить"), this);
    for (QPushButton* button : {bt_Add, bt_Edit, bt_Del})
        lineButtons->addWidget(button);
    lineButtons->addStretch();
    layout->addLayout(lineButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(bt_Add, &QPushButton::clicked, this, [this] { AddLine(); });
    connect(bt_Edit, &QPushButton::clicked, this, [this] { EditLine(); });
    connect(bt_Del, &QPushButton::clicked, this, [this] { DeleteLine(); });
    // A double click does not pass through the button, so its enabled state is asked here;
    // otherwise a read-only dialog would open the line editor.
    connect(grdPaymentReq, &QAbstractItemView::doubleClicked, this, [this] {
        if (bt_Edit->isEnabled())
            EditLine();
    });
    // Both accept and reject end in done, which is why the checks on closing are placed there.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TPaymentReqForm::~TPaymentReqForm() = default;

QLineEdit* TPaymentReqForm::FieldEdit(const QString& field) const
{
    // Searches the children by object name, including those in the hidden frame, so a currency
    // column is found in a ruble dialog too.
    return findChild<QLineEdit*>(QStringLiteral("ed") + field);
}

// Must come before the kind and the destination are set, as both calls refresh the additional
// information from the bound set. The opening is kept by pointer and has to outlive the use of the
// dialog.
void TPaymentReqForm::Bind(TDataSet& sets, TDataSet& lines, TPaymentReqSetEdit& opening)
{
    m_opening = &opening;
    m_dsPayReq->SetDataSet(&sets);
    m_dsPayReq->BindControls(this);
    m_dsPayReqSec->SetDataSet(&lines);
    // The grid takes the lines directly; the data source for the lines serves the methods of this
    // form.
    grdPaymentReq->SetDataSet(&lines);
    UpdateButtons();
}

void TPaymentReqForm::SetRubleRequisitions(bool ruble)
{
    FRubleRequisitions = ruble;
    frmRubleRequisitions->setVisible(ruble);
    frmCurrencyRequisitions->setVisible(!ruble);
    m_caption = ruble ? QStringLiteral("Реквизиты в рублях") : QStringLiteral("Реквизиты в валюте");
    // m_caption is stored without the read-only mark, so this method and SetReadOnly can each
    // rebuild the title without adding the mark twice.
    setWindowTitle(FReadOnly ? m_caption + kPayReqFormReadOnlyMark : m_caption);
    adjustSize();
    QLineEdit* first = FieldEdit(ruble ? QStringLiteral("bank_name") : QStringLiteral("Currency_c"));
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    UpdateAddInfo();
}

void TPaymentReqForm::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    setWindowTitle(readOnly ? m_caption + kPayReqFormReadOnlyMark : m_caption);
    // Reaches the edits of both frames and the KPP, whichever are visible, so a later change of
    // kind leaves no writable edit behind.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setReadOnly(readOnly);
    mmAddInfo->setReadOnly(readOnly);
    UpdateButtons();
}

void TPaymentReqForm::SetReqDestination(const QString& destination)
{
    FReqDestionation = destination;
    UpdateAddInfo();
}

bool TPaymentReqForm::FixingDateShown() const
{
    // Asks whether the date would be visible with the dialog open, not whether it is on the screen
    // now, so the answer does not depend on the dialog itself being shown.
    return edFixingDate->isVisibleTo(const_cast<TPaymentReqForm*>(this));
}

// Chooses between two views of the one add_info column: the free memo, or the fixing date with the
// KPP. The second is used when the destination and kind call for it and the set is open. Text that
// cannot be read as a date and KPP is handled by mode: a read-only dialog warns and shows the memo
// with the text intact, an editable one empties the column and shows the date and KPP.
void TPaymentReqForm::UpdateAddInfo()
{
    TDataSet* set = m_dsPayReq->DataSet();
    bool fixing = KeepsFixingDate(FReqDestionation, FRubleRequisitions) && set && set->Active();
    TFixingAddInfo stored;
    if (fixing) {
        stored = ParseFixingAddInfo(set->FieldByName(kPayReqFormAddInfo).AsString(), QDate::currentDate());
        if (stored.kind == TFixingAddInfo::Unreadable) {
            if (FReadOnly) {
                fixing = false;
                MsgWarning(FixingDateUnreadableWarning(), this);
            } else {
                // Clearing a column needs a writable row. A set already being edited or inserted
                // is writable, so only a browsing one is switched.
                if (set->State() == dsBrowse)
                    set->Edit();
                set->FieldByName(kPayReqFormAddInfo).Clear();
            }
        }
    }
    if (fixing) {
        lbAddInfo->setText(QStringLiteral("Дополнительная информация\r(Дата фиксации реестра акционеров)"));
        lbAddInfo->setAlignment(Qt::AlignCenter);
        edFixingDate->SetDate(stored.date);
        edKpp->setText(stored.kpp);
        setTabOrder(edFixingDate, edKpp);
    } else {
        lbAddInfo->setText(QStringLiteral("Дополнительная информация"));
        lbAddInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The memo and the date with the KPP exclude each other, and done later reads this visibility
    // to know which of them holds the answer.
    mmAddInfo->setVisible(!fixing);
    edFixingDate->setVisible(fixing);
    lbKpp->setVisible(fixing);
    edKpp->setVisible(fixing);
    UpdateKppRequired();
}

// Gathers the security codes of the set's lines and asks the database whether one of them makes
// the KPP required; a count above zero means yes. It has to be called again after a change to the
// lines.
void TPaymentReqForm::UpdateKppRequired()
{
    // Cleared first, so a currency set, a read-only dialog or one not yet bound ends up as not
    // required and is painted so.
    m_kppRequired = false;
    TDataSet* lines = m_dsPayReqSec->DataSet();
    if (FRubleRequisitions && !FReadOnly && lines && lines->Active() && m_opening) {
        QStringList codes;
        // The walk moves the cursor the grid shows, so the place is kept and restored; without
        // this the user's selected line would change after each edit.
        const TBookmark place = lines->IsEmpty() ? TBookmark() : lines->GetBookmark();
        for (lines->First(); !lines->Eof(); lines->Next())
            if (lines->FieldByName(QStringLiteral("pay_req_id")).AsInteger() == m_opening->PayReqId())
                codes << lines->FieldByName(QStringLiteral("security_c")).AsString();
        if (!lines->IsEmpty() && lines->BookmarkValid(place))
            lines->GotoBookmark(place);
        // A set without securities asks nothing of the database.
        if (const auto lookup = KppRequiredLookup(codes)) {
            QVariantList values(lookup->values.begin(), lookup->values.end());
            m_kppRequired = GetParamValue(lookup->sql, values).toInt() > 0;
        }
    }
    QPalette palette = edKpp->palette();
    // Cyan marks a required KPP; otherwise the box takes the colour of the window behind it.
    palette.setColor(QPalette::Base, m_kppRequired ? QColor(Qt::cyan) : palette.color(QPalette::Window));
    edKpp->setPalette(palette);
}

void TPaymentReqForm::UpdateButtons()
{
    const TDataSet* lines = m_dsPayReqSec->DataSet();
    // Counts the rows that pass the filter, which ShowPaymentReqForm has set to the lines of this
    // set, so lines of other sets do not enable the buttons.
    const bool any = lines && lines->Active() && !lines->IsEmpty();
    bt_Add->setEnabled(!FReadOnly);
    bt_Edit->setEnabled(!FReadOnly && any);
    bt_Del->setEnabled(!FReadOnly && any);
    btnOk->setEnabled(!FReadOnly);
}

// The new row is already in the dataset, in insert state, when the line editor opens. If that
// editor is not confirmed it cancels the insert, so no empty line stays, though its number is
// spent.
void TPaymentReqForm::AddLine()
{
    TDataSet* lines = m_dsPayReqSec->DataSet();
    if (!lines || !m_opening)
        return;
    m_opening->AppendLine();
    if (EditPaymentReqSec(PaymentReqSecClassOf<TPaymentReqSec>(), *lines, FReadOnly, FRubleRequisitions,
                          FReqDestionation, this))
        FModified = true;
    UpdateKppRequired();
    UpdateButtons();
}

void TPaymentReqForm::EditLine()
{
    TDataSet* lines = m_dsPayReqSec->DataSet();
    if (!lines || lines->IsEmpty())
        return;
    // Only a browsing row is switched to edit; in a read-only dialog the row is left as it is and
    // the line editor merely shows it.
    if (!FReadOnly && lines->State() == dsBrowse)
        lines->Edit();
    if (EditPaymentReqSec(PaymentReqSecClassOf<TPaymentReqSec>(), *lines, FReadOnly, FRubleRequisitions,
                          FReqDestionation, this))
        FModified = true;
    UpdateKppRequired();
    UpdateButtons();
}

void TPaymentReqForm::DeleteLine()
{
    TDataSet* lines = m_dsPayReqSec->DataSet();
    if (!lines || lines->IsEmpty() || FReadOnly)
        return;
    // Takes the line out of the dataset at once. Cancelling the whole dialog brings it back, since
    // the opening kept a copy of the lines.
    lines->Delete();
    FModified = true;
    UpdateKppRequired();
    UpdateButtons();
}

// The common end of the dialog. A refusal closes without checks, as the caller then undoes the
// changes. An acceptance gathers the findings for the kind of set and asks about them; they advise
// and do not forbid, so answering No closes the dialog with the set as entered.
void TPaymentReqForm::done(int r)
{
    if (r != QDialog::Accepted) {
        QDialog::done(r);
        return;
    }
    const auto text = [this](const char* field) {
        const QLineEdit* edit = FieldEdit(QString::fromLatin1(field));
        // A column without an edit reads as empty text, so a misspelt name here would show up as a
        // missing value, not as a failure.
        return edit ? edit->text() : QString();
    };
    const bool fixing = FixingDateShown();
    const QStringList findings =
        FRubleRequisitions
            ? RublePaymentReqFindings({text("bank_name"), text("bank_bic"), text("bank_corr"), text("INN"),
                                       text("pay_name"), text("pay_accoun"), fixing && !edFixingDate->Date().isValid(),
                                       fixing && m_kppRequired, edKpp->text()})
            : CurrencyPaymentReqFindings({text("Currency_c"), text("Ow_acc"), text("Owner_inn"), text("Owner_iin"),
                                          text("Ow_b_bic"), text("Md_b_bic")});
    if (!findings.isEmpty() && MsgYesNo(PaymentReqCorrectQuestion(findings), this))
        return;
    TDataSet* set = m_dsPayReq->DataSet();
    // The date and the KPP are joined into the one add_info text here, before the dialog closes,
    // because the caller posts the set right afterwards. With the memo shown this is skipped, as
    // the memo is bound to the column itself.
    if (fixing && set && (set->State() == dsEdit || set->State() == dsInsert))
        set->FieldByName(kPayReqFormAddInfo).SetAsString(FixingAddInfo(edFixingDate->Date(), edKpp->text()));
    QDialog::done(r);
}

bool ShowPaymentReqForm(bool ruble, TDataSet& sets, TDataSet& lines, int docId, bool& modified, int& lineCounter,
                        const QString& destination, bool readOnly, int payReqId, QWidget* parent)
{
    // The dialog shows only the set's own lines.
    const QString filter = lines.Filter();
    const bool filtered = lines.Filtered();
    lines.SetFilter(QStringLiteral("pay_req_id = %1").arg(payReqId));
    lines.SetFiltered(true);
    // Built before the dialog, whose setup may already put the set into edit and clear add_info;
    // built later, it would keep the changed row.
    TPaymentReqSetEdit opening(sets, lines, docId, payReqId, lineCounter);
    bool confirmed = false;
    {
        TPaymentReqForm dialog(parent);
        dialog.Bind(sets, lines, opening);
        // Has to precede the kind and the destination: these refresh the additional information,
        // which may clear an unreadable add_info when the dialog is not yet known to be read-only.
        dialog.SetReadOnly(readOnly);
        dialog.SetRubleRequisitions(ruble);
        dialog.SetReqDestination(destination);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (confirmed && !readOnly) {
        // Only raised, never lowered, so the caller can pass one flag through several dialogs.
        modified = true;
        opening.Confirm();
    } else if (!confirmed) {
        opening.Cancel();
    }
    // Handed back after Cancel as well, so numbers spent on abandoned lines are not given out
    // again.
    lineCounter = opening.LineCounter();
    lines.SetFilter(filter);
    lines.SetFiltered(filtered);
    return confirmed;
}

bool EditRublePaymentReq(TDataSet& sets, TDataSet& lines, int docId, bool& modified, int& lineCounter,
                         const QString& destination, bool readOnly, int payReqId, QWidget* parent)
{
    return ShowPaymentReqForm(true, sets, lines, docId, modified, lineCounter, destination, readOnly, payReqId,
                              parent);
}

bool EditCurrencyPaymentReq(TDataSet& sets, TDataSet& lines, int docId, bool& modified, int& lineCounter,
                            const QString& destination, bool readOnly, int payReqId, QWidget* parent)
{
    return ShowPaymentReqForm(false, sets, lines, docId, modified, lineCounter, destination, readOnly, payReqId,
                              parent);
}
