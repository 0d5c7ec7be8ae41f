/*
 * Builds the new-order dialog once for all kinds and lets the kind's set-up decide which panels,
 * lists and texts appear. The constructor makes every widget, even those that stay hidden, and
 * InitializeForm fills them. Leaving the type field then adjusts the receiver and expiry, and a
 * new start date recalculates the expiry. Values gathers the fields into one structure, which
 * ValidCheck tests and UpdateEdit writes, so both read the input in the same way.
 */
#include "mainwindow/neworder/NewOrderDialog.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/locks/CounterList.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbTimeEdit.h"
#include "mainwindow/neworder/NewOrderRules.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QDateEdit* DateEdit(QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

// The directories of persons list every column of a person, the code not
// first: the edit names the code and the name it looks up and shows.
TCodeEdit* PersonEdit(QWidget* parent, const char* caption, const char* notFound)
{
    auto* edit = new TCodeEdit(parent);
    edit->SetMaxLength(12);
    edit->DialogCaption = QString::fromUtf8(caption);
    edit->SetFieldCode(QStringLiteral("PERSON_CODE"));
    edit->SetFieldName(QStringLiteral("SHORT_NAME"));
    // Cleared first, so that the list holds just the two columns added below.
    edit->Columns.Clear();
    AddCodeEditColumn(*edit, QStringLiteral("PERSON_CODE"), QStringLiteral("Код"), -30);
    AddCodeEditColumn(*edit, QStringLiteral("SHORT_NAME"), QStringLiteral("Наименование"), -70);
    edit->NotFoundText = QString::fromUtf8(notFound);
    return edit;
}

} // namespace

TfrmNewOrder::TfrmNewOrder(QWidget* owner, TDocTypeExt subtype) : TfrmBaseDialog(owner), FSubtype(subtype)
{
    const TNewOrderSetup& setup = NewOrderSetup(subtype);
    auto* form = new QFormLayout;
    ed_ORDER_T_ID = new TCodeEdit(this);
    ed_ORDER_T_ID->SetMaxLength(8);
    ed_ORDER_T_ID->DialogCaption = QStringLiteral("Поручения депо");
    ed_ORDER_T_ID->Columns = {QStringLiteral("Код"), QStringLiteral("Наименование")};
    ed_ORDER_T_ID->NotFoundText = QStringLiteral("Код не найден");
    form->addRow(QStringLiteral("Код операции"), ed_ORDER_T_ID);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(48);
    form->addRow(QString(), Memo1);
    Body()->addLayout(form);

    pnlNumber = new QWidget(this);
    auto* number = new QHBoxLayout(pnlNumber);
    number->setContentsMargins(0, 0, 0, 0);
    ed_contr_d_id = new QLineEdit(pnlNumber);
    ed_contr_d_id->setMaxLength(16);
    ed_createdate = DateEdit(pnlNumber);
    number->addWidget(new QLabel(QStringLiteral("Исходящий №"), pnlNumber));
    number->addWidget(ed_contr_d_id);
    number->addWidget(new QLabel(QStringLiteral("Дата формирования"), pnlNumber));
    number->addWidget(ed_createdate);
    Body()->addWidget(pnlNumber);

    auto* persons = new QFormLayout;
    ed_deposit_c = PersonEdit(this, "Возможные получатели", "Депонент не найден");
    ed_deposit_c_name = new QLabel(this);
    ed_contrag_c = PersonEdit(this, "Возможные инициаторы", "Депонент не найден");
    // This wide query lets ShowNames find the name of the prefilled initiator before the user has
    // entered the field; ed_contrag_cEnter replaces it later.
    ed_contrag_c->SetSQLText(QStringLiteral("select * from persons"));
    ed_contrag_c_name = new QLabel(this);
    const QString noun = QString::fromUtf8(setup.LabelNoun);
    persons->addRow(QStringLiteral("Получатель %1").arg(noun), ed_deposit_c);
    persons->addRow(QString(), ed_deposit_c_name);
    persons->addRow(QStringLiteral("Инициатор %1").arg(noun), ed_contrag_c);
    persons->addRow(QString(), ed_contrag_c_name);
    Body()->addLayout(persons);

    pnlExecuteDate = new QWidget(this);
    auto* period = new QHBoxLayout(pnlExecuteDate);
    period->setContentsMargins(0, 0, 0, 0);
    ed_execute_dt = DateEdit(pnlExecuteDate);
    ed_execute_tm = new TkvbTimeEdit(pnlExecuteDate);
    ed_expirat_dt = DateEdit(pnlExecuteDate);
    ed_expirat_tm = new TkvbTimeEdit(pnlExecuteDate);
    ed_expirat_tm->DefaultSeconds = 59;
    period->addWidget(new QLabel(QStringLiteral("Период исполнения поручения с:"), pnlExecuteDate));
    period->addWidget(ed_execute_dt);
    period->addWidget(ed_execute_tm);
    period->addWidget(new QLabel(QStringLiteral("по:"), pnlExecuteDate));
    period->addWidget(ed_expirat_dt);
    period->addWidget(ed_expirat_tm);
    Body()->addWidget(pnlExecuteDate);

    pnlPattern = new QWidget(this);
    auto* pattern = new QHBoxLayout(pnlPattern);
    pattern->setContentsMargins(0, 0, 0, 0);
    ed_pattern_name = new QLineEdit(pnlPattern);
    pattern->addWidget(new QLabel(QStringLiteral("Название шаблона"), pnlPattern));
    pattern->addWidget(ed_pattern_name);
    Body()->addWidget(pnlPattern);

    connect(ed_ORDER_T_ID, &TCodeEdit::CodeExit, this, [this] { ed_ORDER_T_IDChange(); });
    connect(ed_deposit_c, &TCodeEdit::CodeExit, this, [this] { ShowNames(); });
    connect(ed_contrag_c, &TCodeEdit::CodeExit, this, [this] { ShowNames(); });
    // The initiator's list depends on the receiver, so it is set on entering the field, when the
    // receiver's current code is known.
    connect(ed_contrag_c, &TCodeEdit::Entered, this, [this] { ed_contrag_cEnter(); });
    // The handler changes the expiry date and not the start date, so it does not trigger itself.
    connect(ed_execute_dt, &QDateEdit::dateChanged, this, [this] { CorrectExpirateDate(); });
    // Comes last, when all widgets exist and their signals are connected.
    Prepare();
}

void TfrmNewOrder::InitializeForm()
{
    const TNewOrderSetup& setup = NewOrderSetup(FSubtype);
    setWindowTitle(QString::fromUtf8(setup.Caption));
    ed_deposit_c->SetSQLText(ReceiverSql(FSubtype));
    // The query is set before the text, since the code is looked up through it.
    ed_ORDER_T_ID->SetSQLText(OrderTypeListSql(FSubtype));
    ed_ORDER_T_ID->SetText(QString::fromUtf8(setup.PrefilledType));
    pnlNumber->setVisible(setup.ShowNumberPanel);
    pnlExecuteDate->setVisible(setup.ShowExecutionPeriod);
    pnlPattern->setVisible(setup.ShowPatternName);
    // Takes a number from the kind's counter as soon as the form is filled, which is why
    // CancelEdit has to return it.
    ed_contr_d_id->setText(GetCounterList()->GetCounter(QString::fromLatin1(setup.Counter)));
    const QDate today = Clock::now().date();
    ed_execute_dt->setDate(today);
    ed_createdate->setDate(today);
    // Counting today this makes 90 days: a period starting on 1 January of a common year ends on
    // 31 March. It stays in force while no order type is chosen.
    ed_expirat_dt->setDate(today.addDays(89));
    ed_execute_tm->SetTime(QTime(0, 0));
    ed_expirat_tm->SetTime(QTime(23, 59, 59));
    ed_deposit_c->SetText(QStringLiteral("KVB000000000"));
    ed_contrag_c->SetText(GetOwnCode());
    // Must follow the 89-day default above, which would otherwise overwrite the expiry worked out
    // for a prefilled type such as ASADVICE.
    if (setup.PrefilledType[0] != '\0')
        CorrectExpirateDate();
    ShowNames();
}

void TfrmNewOrder::ShowNames()
{
    // Unlike the file document dialog, an unknown code gives a blank here and not the not-found
    // text. The name is cleared between lookups so that one field's name can't carry over to the
    // next.
    QString name;
    Memo1->setPlainText(ed_ORDER_T_ID->Find(&name) ? name : QString());
    name.clear();
    ed_deposit_c_name->setText(ed_deposit_c->Find(&name) ? name : QString());
    name.clear();
    ed_contrag_c_name->setText(ed_contrag_c->Find(&name) ? name : QString());
}

void TfrmNewOrder::ed_ORDER_T_IDChange()
{
    CorrectExpirateDate();
    // For other kinds the set-up alone governs the period panel and the receiver. Without this
    // test, choosing a type would bring up the period panel in a template or direction, where it
    // is meant to stay hidden.
    if (FSubtype == dteOrder) {
        const QString list = GetControlVar(QStringLiteral("SYS"), QStringLiteral("ORD_WO_EXEC_P"),
                                           QStringLiteral("Перечень кодов опер.без пер.исп. (через ',')"), true,
                                           QStringLiteral("62"));
        pnlExecuteDate->setVisible(!IsTypeWithoutExecutionPeriod(ed_ORDER_T_ID->Text(), list));
        // Replaces whatever receiver was there, including one the user picked before leaving the
        // type field.
        ed_deposit_c->SetText(ReceiverForType(ed_ORDER_T_ID->Text()));
    }
    // Comes after the receiver may have changed, so that its name matches the new code.
    ShowNames();
}

void TfrmNewOrder::CorrectExpirateDate()
{
    const QString type = ed_ORDER_T_ID->Text();
    if (type.isEmpty())
        return;
    // The calculation starts from midnight of the start date and ignores the start time. Just the
    // date of the result is used, so a time the user typed for the expiry is kept.
    const QDateTime expiry = ExpiryForType(type, QDateTime(ed_execute_dt->date(), QTime(0, 0)), QTime(23, 59, 59));
    ed_expirat_dt->setDate(expiry.date());
    // A calculated expiry is locked against editing. Type 13/0 is the exception: its date is
    // filled in too, but the user may change it.
    const bool editable = type == QLatin1String("13/0") || !IsExecPeriodCalculated(type);
    ed_expirat_dt->setEnabled(editable);
    ed_expirat_tm->setEnabled(editable);
}

void TfrmNewOrder::ed_contrag_cEnter()
{
    SetContragentCodeEditSql(*ed_contrag_c, ed_deposit_c->Text());
}

TNewOrderValues TfrmNewOrder::Values() const
{
    TNewOrderValues values;
    values.Subtype = FSubtype;
    values.OrderType = ed_ORDER_T_ID->Text();
    values.OrderTypeFound = ed_ORDER_T_ID->Find();
    values.Receiver = ed_deposit_c->Text();
    values.Initiator = ed_contrag_c->Text();
    values.Number = ed_contr_d_id->text();
    values.CreateDate = QDateTime(ed_createdate->date(), QTime(0, 0));
    // Asks whether the panel itself was hidden. isVisible would also be false when the dialog
    // around it is not on screen, and the period check would then be skipped.
    values.ExecutionPeriodShown = !pnlExecuteDate->isHidden();
    // The period is filled in even when its panel is hidden, and CreateNewOrderRows stores it all
    // the same.
    values.ExecuteStart = QDateTime(ed_execute_dt->date(), ed_execute_tm->Time());
    values.ExecuteEnd = QDateTime(ed_expirat_dt->date(), ed_expirat_tm->Time());
    values.PatternName = ed_pattern_name->text();
    return values;
}

QString TfrmNewOrder::ValidCheck()
{
    return NewOrderCheck(Values());
}

void TfrmNewOrder::UpdateEdit()
{
    // If writing raises, the assignment does not happen and DocId keeps its -1.
    FDocId = CreateNewOrderRows(Values());
}

void TfrmNewOrder::CancelEdit()
{
    RollBackCount();
}

void TfrmNewOrder::RollBackCount()
{
    RollBackNewOrderNumber(FSubtype, ed_contr_d_id->text());
}
