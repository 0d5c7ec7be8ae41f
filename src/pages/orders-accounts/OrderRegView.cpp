/*
 * Builds a page of stacked panels for an order or template and fills it when a document is opened.
 * The constructor makes the panels and binds controls to columns of the body; OpenBodyOrder then
 * reads the order's head, stores its type, receiver and initiator as document parameters, and
 * decides from type and status which panels show. Later steps read those parameters back, so
 * OrderType(), Status() and the captions depend on the store being filled first. Leaving the page
 * or checking it publishes the body's current values again. The checks gather plain values, pass
 * them to the rule functions and map each finding back to a control.
 */
#include "pages/orders-accounts/OrderRegView.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "coreui/ZeltStartup.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocManager.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/kvbTimeEdit.h"
#include "pages/orders-accounts/OrderRegRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <exception>

namespace {

// Four-digit year and a 24-hour clock, for example 05.03.2024 14:07:09. PublishParams uses it for
// the moments it stores as text.
const char kDateTimeText[] = "dd.MM.yyyy HH:mm:ss";

// An invalid moment gives an empty string, so an emptied date clears its parameter and does not
// leave the earlier text there.
QString DateTimeText(const QDateTime& value)
{
    return value.isValid() ? value.toString(QLatin1String(kDateTimeText)) : QString();
}

// A memo of what the depository refused: red, with bold yellow text.
void PaintRefusal(QPlainTextEdit* memo)
{
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: red; color: yellow; font-weight: bold; }"));
}

// The object name is derived from the column: "EXECUTE_DT" gives "ed_execute_dt" and "Oper_date"
// gives "ed_oper_date". Changing the case of a column name therefore leaves the object name as it
// was.
TkvbDBDateEdit* BoundDate(QWidget* parent, const QString& field, bool readOnly)
{
    TkvbDBDateEdit* edit = PageBuilder::DateEdit(parent, QStringLiteral("ed_") + field.toLower(), field);
    edit->SetReadOnly(readOnly);
    edit->setMaximumWidth(120);
    return edit;
}

// The name is passed separately because a time edit shares its column with a date edit, so a name
// derived from the column would occur twice. The page passes 0 seconds for the creation time and
// the start of the period, and 59 for its end.
TkvbDBTimeEdit* BoundTime(QWidget* parent, const QString& name, const QString& field, int seconds)
{
    TkvbDBTimeEdit* edit = PageBuilder::TimeEdit(parent, name, field);
    edit->DefaultSeconds = seconds;
    edit->SetRequired(true);
    edit->setMaximumWidth(70);
    return edit;
}

// The memo is bound to a column but cannot be edited; the height limit keeps a long text from
// pushing the other panels down.
TDBMemo* BoundMemo(QWidget* parent, const QString& name, const QString& field)
{
    TDBMemo* memo = PageBuilder::Memo(parent, name, field);
    memo->setReadOnly(true);
    memo->setMaximumHeight(60);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// The text of a body field; empty when the body is closed or has no row.
QString BodyText(const TKVBBatchQuery& body, const QString& field)
{
    if (!body.Active() || body.IsEmpty())
        return {};
    // FindField may return null for a column the body does not have; that too reads as empty text,
    // so callers cannot tell a missing column from an empty one.
    const TField* f = body.FindField(field);
    return f ? f->AsString() : QString();
}

// Closed body, no row, missing column and null value all come back as an invalid QDateTime, so
// callers need to test only isValid().
QDateTime BodyDateTime(const TKVBBatchQuery& body, const QString& field)
{
    if (!body.Active() || body.IsEmpty())
        return {};
    const TField* f = body.FindField(field);
    return f && !f->IsNull() ? f->AsDateTime() : QDateTime();
}

} // namespace

// Panels appear on the page in the order in which they are added here. Those that depend on the
// document's type or status start hidden or get their visibility in OpenBodyOrder.
TfrmOrderRegView::TfrmOrderRegView(QWidget* parent)
    : TfrmBaseOrderView(parent)
{
    // This layout has to exist before the first AddPanel call, because AddPanel takes it from
    // RzPanel1() and adds to it.
    auto* column = new QVBoxLayout(RzPanel1());
    column->setContentsMargins(4, 4, 4, 4);

    // Each AddPanel call overwrites this pointer with the new panel's grid. Only the grids of
    // pnNums and pnOperation are kept in members, since AddFormationTime and AddOperationText add
    // rows to them later.
    QGridLayout* grid = nullptr;
    pnNums = AddPanel(QStringLiteral("pnNums"), gridNums);
    ed_contr_d_id = new TkvbDBEdit(pnNums);
    ed_contr_d_id->setObjectName(QStringLiteral("ed_contr_d_id"));
    ed_contr_d_id->SetDataSource(nullptr, QStringLiteral("CONTR_D_ID"));
    ed_contr_d_id->setMaxLength(16);
    ed_contr_d_id->SetRequired(true);
    // Wide enough for all its 16 characters, capitals as wide as they come.
    const int numberWidth = ed_contr_d_id->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('W'))) + 12;
    // Equal minimum and maximum fix the width, so the layout can neither cut the number nor
    // stretch the edit.
    ed_contr_d_id->setMinimumWidth(numberWidth);
    ed_contr_d_id->setMaximumWidth(numberWidth);
    lbContrDId = AddRow(gridNums, 0, QStringLiteral("Исходящий №"), ed_contr_d_id);
    ed_createdate = BoundDate(pnNums, QStringLiteral("CREATEDATE"), false);
    ed_createdate->SetRequired(true);
    AddRow(gridNums, 1, QStringLiteral("Дата формирования"), ed_createdate);

    pnPattern = AddPanel(QStringLiteral("pnPattern"), grid);
    ed_description = new TkvbDBEdit(pnPattern);
    ed_description->setObjectName(QStringLiteral("ed_description"));
    ed_description->SetDataSource(nullptr, QStringLiteral("description"));
    ed_description->SetRequired(true);
    AddRow(grid, 0, QStringLiteral("Название шаблона"), ed_description, 4);
    pnPattern->hide();

    pnPersons = AddPanel(QStringLiteral("pnPersons"), grid);
    auto* depositName = new QLineEdit(pnPersons);
    ed_deposit_c = new TDBCodeEdit(pnPersons);
    ed_deposit_c->setObjectName(QStringLiteral("ed_deposit_c"));
    ed_deposit_c->SetDataSource(nullptr, QStringLiteral("DEPOSIT_C"));
    ed_deposit_c->SetMaxLength(12);
    // This is the lookup for anything but a direction; SetupReceiverLookup chooses again on each
    // opening.
    ed_deposit_c->SetSQLText(QStringLiteral("select * from q_deposit"));
    ed_deposit_c->SetFieldCode(QStringLiteral("PERSON_CODE"));
    ed_deposit_c->SetFieldName(QStringLiteral("SHORT_NAME"));
    ed_deposit_c->SetCaptionCode(QStringLiteral("Код"));
    ed_deposit_c->SetCaptionName(QStringLiteral("Наименование"));
    ed_deposit_c->CaptionDialog = QStringLiteral("Возможные получатели");
    ed_deposit_c->NameNotFoundStr = QStringLiteral("Депонент не найден");
    ed_deposit_c->SetNameEdit(depositName);
    ed_deposit_c->setMaximumWidth(160);
    lbDeposit = AddRow(grid, 0, QStringLiteral("Получатель поручения"), ed_deposit_c);
    // The name goes beside the code: AddRow used columns 0 and 1, so the name takes columns 2 to 4
    // of the same row.
    grid->addWidget(depositName, 0, 2, 1, 3);
    auto* contragName = new QLineEdit(pnPersons);
    ed_contrag_c = new TDBCodeEdit(pnPersons);
    ed_contrag_c->setObjectName(QStringLiteral("ed_contrag_c"));
    ed_contrag_c->SetDataSource(nullptr, QStringLiteral("CONTRAG_C"));
    ed_contrag_c->SetMaxLength(12);
    // SetupReceiverLookup may append a where clause to this text, so it must not end in a where or
    // order by of its own.
    ed_contrag_c->SetSQL({QStringLiteral("select *"), QStringLiteral("from q_persons")});
    ed_contrag_c->SetFieldCode(QStringLiteral("PERSON_CODE"));
    ed_contrag_c->SetFieldName(QStringLiteral("SHORT_NAME"));
    ed_contrag_c->SetCaptionCode(QStringLiteral("Код"));
    ed_contrag_c->SetCaptionName(QStringLiteral("Наименование"));
    ed_contrag_c->CaptionDialog = QStringLiteral("Депоненты");
    ed_contrag_c->NameNotFoundStr = QStringLiteral("Депонент не найден");
    ed_contrag_c->SetNameEdit(contragName);
    ed_contrag_c->setMaximumWidth(160);
    lbContrag = AddRow(grid, 1, QStringLiteral("Инициатор поручения"), ed_contrag_c);
    grid->addWidget(contragName, 1, 2, 1, 3);

    pnOperation = AddPanel(QStringLiteral("pnOperation"), gridOperation);
    ceOrderType = new TCodeEdit(pnOperation);
    ceOrderType->setObjectName(QStringLiteral("ceOrderType"));
    ceOrderType->SetMaxLength(8);
    // The join offers only order types that have an active descriptor.
    ceOrderType->SetSQL({QStringLiteral("SELECT oc.order_type_id, oc.ORDER_NAME"),
                         QStringLiteral("FROM order_codes AS oc INNER JOIN order_descriptors AS od ON "
                                        "oc.order_type_id = od.order_type_id"),
                         QStringLiteral("WHERE od.isactive = 'Y'"), QStringLiteral("order by oc.order_type_id")});
    ceOrderType->SetFieldCode(QStringLiteral("order_type_id"));
    ceOrderType->SetFieldName(QStringLiteral("ORDER_NAME"));
    ceOrderType->CaptionDialog = QStringLiteral("Поручения депо");
    ceOrderType->NameNotFoundStr = QStringLiteral("Код не найден");
    // The operation code is shown, not chosen: OpenBodyOrder puts it in from the order's
    // descriptor. The control is not bound to a column of the body.
    ceOrderType->SetReadOnly(true);
    ceOrderType->SetTableReadOnly(true);
    SetFieldBackground(*ceOrderType->Edit(), ReadOnlyFieldColour(*ceOrderType->Edit()));
    ceOrderType->setMaximumWidth(120);
    mmOrderName = new QPlainTextEdit(pnOperation);
    mmOrderName->setObjectName(QStringLiteral("mmOrderName"));
    mmOrderName->setMaximumHeight(44);
    mmOrderName->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ceOrderType->SetNameMemo(mmOrderName);
    lbOrderType = AddRow(gridOperation, 0, QStringLiteral("Код операции"), ceOrderType);
    gridOperation->addWidget(mmOrderName, 0, 2, 1, 3);

    pnRegNums = AddPanel(QStringLiteral("pnRegNums"), grid);
    ed_reg_n = new TkvbDBEdit(pnRegNums);
    ed_reg_n->setObjectName(QStringLiteral("ed_reg_n"));
    ed_reg_n->SetDataSource(nullptr, QStringLiteral("REG_N"));
    ed_reg_n->SetReadOnly(true);
    ed_reg_n->setMaximumWidth(200);
    AddRow(grid, 0, QStringLiteral("Регистрационный №"), ed_reg_n);
    ed_reg_dt = BoundDate(pnRegNums, QStringLiteral("REG_DT"), true);
    AddRow(grid, 1, QStringLiteral("Дата регистрации"), ed_reg_dt);
    ed_operday = BoundDate(pnRegNums, QStringLiteral("operday"), true);
    AddRow(grid, 2, QStringLiteral("Дата исполнения в КВБ"), ed_operday);
    ed_oper_date = BoundDate(pnRegNums, QStringLiteral("Oper_date"), true);
    lbOperDate = AddRow(grid, 3, QStringLiteral("Дата исполнения в реестре"), ed_oper_date);
    pnRegNums->hide();

    pnPeriod = AddPanel(QStringLiteral("pnPeriod"), grid);
    ed_execute_dt = BoundDate(pnPeriod, QStringLiteral("EXECUTE_DT"), false);
    ed_execute_dt->SetRequired(true);
    // Date and time edit are bound to the same column, EXECUTE_DT, each showing its part of one
    // moment. The end of the period is split over EXPIRAT_DT in the same way.
    ed_execute_tm = BoundTime(pnPeriod, QStringLiteral("ed_execute_tm"), QStringLiteral("EXECUTE_DT"), 0);
    AddRow(grid, 0, QStringLiteral("Период исполнения поручения с"), ed_execute_dt);
    grid->addWidget(ed_execute_tm, 0, 2, Qt::AlignLeft);
    ed_expirat_dt = BoundDate(pnPeriod, QStringLiteral("EXPIRAT_DT"), false);
    ed_expirat_dt->SetRequired(true);
    ed_expirat_tm = BoundTime(pnPeriod, QStringLiteral("ed_expirat_tm"), QStringLiteral("EXPIRAT_DT"), 59);
    AddRow(grid, 1, QStringLiteral("по:"), ed_expirat_dt);
    grid->addWidget(ed_expirat_tm, 1, 2, Qt::AlignLeft);
    // The recalculation hangs on leaving the date edit, in spite of the handler's name, so it does
    // not run on half-typed dates.
    connect(ed_execute_dt, &TkvbDateEdit::Exited, this, &TfrmOrderRegView::ed_execute_dtChange);

    pnRejected = AddPanel(QStringLiteral("pnRejected"), grid);
    mmRejected = BoundMemo(pnRejected, QStringLiteral("mmRejected"), QStringLiteral("REJECTED"));
    PaintRefusal(mmRejected);
    AddRow(grid, 0, QStringLiteral("Причина отказа"), mmRejected, 4);
    pnRejected->hide();

    pnConditionOfExecution = AddPanel(QStringLiteral("pnConditionOfExecution"), grid);
    // Unlike the two refusal memos this one has no column: OpenBodyOrder writes its text from a
    // separate query.
    mmConditionOfExecution = new QPlainTextEdit(pnConditionOfExecution);
    mmConditionOfExecution->setObjectName(QStringLiteral("mmConditionOfExecution"));
    mmConditionOfExecution->setReadOnly(true);
    mmConditionOfExecution->setMaximumHeight(60);
    mmConditionOfExecution->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddRow(grid, 0, QStringLiteral("Состояние исполнения в КВБ"), mmConditionOfExecution, 4);
    pnConditionOfExecution->hide();

    pnAbortCause = AddPanel(QStringLiteral("pnAbortCause"), grid);
    mmAbortCause = BoundMemo(pnAbortCause, QStringLiteral("mmAbortCause"), QStringLiteral("abort_cause"));
    PaintRefusal(mmAbortCause);
    AddRow(grid, 0, QStringLiteral("Причина неисполнения"), mmAbortCause, 4);

    OrderStatusPanel = AddPanel(QStringLiteral("OrderStatusPanel"), grid);
    cbOrderStatus = new TDBComboBox(OrderStatusPanel);
    cbOrderStatus->setObjectName(QStringLiteral("cbOrderStatus"));
    cbOrderStatus->addItems({QString(), QStringLiteral("PREA - для сверки"), QStringLiteral("NEWM - для исполнения")});
    // Values runs parallel to the items above: the second item, "PREA - для сверки", pairs with
    // "PREA". An item added to one list needs its partner at the same position in the other.
    cbOrderStatus->Values = {QString(), QStringLiteral("PREA"), QStringLiteral("NEWM")};
    cbOrderStatus->SetDataSource(nullptr, QStringLiteral("ord_stat"));
    cbOrderStatus->setEnabled(false);
    AddRow(grid, 0, QStringLiteral("Статус поручения"), cbOrderStatus);
    ChangeOrderStatusButton = new QPushButton(QStringLiteral("Изменить статус"), OrderStatusPanel);
    ChangeOrderStatusButton->setObjectName(QStringLiteral("ChangeOrderStatusButton"));
    // OpenBodyOrder enables the button if the status permits a change.
    ChangeOrderStatusButton->setEnabled(false);
    grid->addWidget(ChangeOrderStatusButton, 0, 2, Qt::AlignLeft);
    connect(ChangeOrderStatusButton, &QPushButton::clicked, this, &TfrmOrderRegView::ChangeOrderStatusButtonClick);
    OrderStatusPanel->hide();

    pnExtra = new QWidget(RzPanel1());
    pnExtra->setObjectName(QStringLiteral("pnExtra"));
    auto* extra = new QVBoxLayout(pnExtra);
    extra->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pnExtra);
    // The stretch comes last and takes the spare height, which keeps the panels together at the
    // top. Panels added to the column after it would sink to the bottom, so additions belong in
    // pnExtra.
    column->addStretch(1);

    // The initiator's lookup depends on the receiver, so it is set when the receiver is left and
    // once more when the initiator is entered, which also covers a receiver changed without the
    // user leaving its edit.
    connect(ed_deposit_c, &TCodeEdit::CodeExit, this, &TfrmOrderRegView::ed_deposit_cExit);
    connect(ed_contrag_c, &TCodeEdit::Entered, this, &TfrmOrderRegView::ed_contrag_cEnter);
}

TfrmOrderRegView::~TfrmOrderRegView() = default;

// The new grid is handed back through the reference, replacing whatever the caller's pointer held.
// RzPanel1() must already have a QVBoxLayout, because the cast below does not check it.
QWidget* TfrmOrderRegView::AddPanel(const QString& name, QGridLayout*& grid)
{
    auto* panel = new QWidget(RzPanel1());
    panel->setObjectName(name);
    grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 2, 0, 2);
    // The captions of all panels share one width; what is left goes to the
    // last column, so that the controls keep their widths at the left.
    grid->setColumnMinimumWidth(0, 215);
    // The spacer makes column 4 exist even in a panel whose rows end at column 2; the stretch then
    // has a column to widen.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    grid->setColumnStretch(4, 1);
    static_cast<QVBoxLayout*>(RzPanel1()->layout())->addWidget(panel);
    return panel;
}

// Uses row 2 of the number grid, below the number and the date, so it is meant to be called once
// per page. The edit shares the column CREATEDATE with the date edit.
TkvbDBTimeEdit* TfrmOrderRegView::AddFormationTime()
{
    TkvbDBTimeEdit* edit = BoundTime(pnNums, QStringLiteral("ed_createtime"), QStringLiteral("CREATEDATE"), 0);
    // Eight characters hold HH:mm:ss, such as 14:07:09; the width set by BoundTime is raised to
    // fit the seconds.
    edit->setMaxLength(8);
    edit->SetShowSeconds(true);
    edit->setMaximumWidth(80);
    AddRow(gridNums, 2, QStringLiteral("Время формирования"), edit);
    return edit;
}

// Row 0 already holds the operation code and its name, so callers number their rows from 1. The
// text is not bound to a column, and the caller fills the returned edit.
QLineEdit* TfrmOrderRegView::AddOperationText(int row, const QString& caption, const QString& name)
{
    auto* edit = new QLineEdit(pnOperation);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMaximumWidth(200);
    SetFieldBackground(*edit, ReadOnlyFieldColour(*edit));
    AddRow(gridOperation, row, caption, edit);
    return edit;
}

// The label takes the control's parent, so hiding the panel hides both. Hiding the control alone
// leaves the label standing, which is why the label is returned. A span of 4 covers columns 1 to
// 4, the full width beside the caption.
QLabel* TfrmOrderRegView::AddRow(QGridLayout* grid, int row, const QString& caption, QWidget* control, int span)
{
    auto* label = new QLabel(caption, control->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    // A one-column control keeps its own width at the left; a wider one fills its columns.
    if (span == 1)
        grid->addWidget(control, row, 1, Qt::AlignLeft);
    else
        grid->addWidget(control, row, 1, 1, span);
    return label;
}

// Comes from the parameter that OpenBodyOrder stores, so it is current only after that; without a
// parameter store it is empty.
QString TfrmOrderRegView::OrderType() const
{
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
}

TDocStatus TfrmOrderRegView::Status() const
{
    return DocStatusFromCode(DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("DocStatus")) : QString());
}

// Without a parameter store both this and IsPattern() are false, so "not an order" does not mean
// "a template".
bool TfrmOrderRegView::IsOrder() const
{
    return DocParamStore && DocTypeFromCode(DocParamStore->GetPBNS(QStringLiteral("DocType"))) == dtOrder;
}

bool TfrmOrderRegView::IsPattern() const
{
    return DocParamStore && DocTypeFromCode(DocParamStore->GetPBNS(QStringLiteral("DocType"))) == dtPattern;
}

// OpenBodyOrder sets the flag anew, so a descendant has to call this after the inherited
// OpenBodyOrder, on each opening.
void TfrmOrderRegView::HidePeriod()
{
    FPeriodShown = false;
    pnPeriod->hide();
}

// Answers from the flag and not from the panel, since Qt reports a widget on a tab that is not in
// front as invisible.
bool TfrmOrderRegView::PeriodShown() const
{
    return FPeriodShown;
}

TDocTypeExt TfrmOrderRegView::GetOrderKind() const
{
    return GetDocTypeExtByCode(DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("DocType")) : QString(),
                               OrderType());
}

// Both captions are built on this noun, and SyntaxCheck passes the captions on to its rules, so an
// override changes labels and check values together.
QString TfrmOrderRegView::GetInitiatorCaption()
{
    return RegFormNoun(GetOrderKind());
}

QString TfrmOrderRegView::GetReceiverLabelText()
{
    return QStringLiteral("Получатель ") + GetInitiatorCaption();
}

QString TfrmOrderRegView::GetInitiatorLabelText()
{
    return QStringLiteral("Инициатор ") + GetInitiatorCaption();
}

void TfrmOrderRegView::SetupReceiverLookup()
{
    // A direction narrows the initiator's current lookup to the one depository code. The text is
    // taken from the initiator's control as it stands, so the result depends on what was last set
    // there.
    if (GetOrderKind() == dteDirection)
        ed_deposit_c->SetSQLText(ed_contrag_c->SQLText()
                                 + QStringLiteral(" where person_code = '%1'").arg(QLatin1String(kDepositoryCode)));
    else
        ed_deposit_c->SetSQLText(QStringLiteral("select * from q_deposit"));
}

// The inherited call comes first, since the steps below read DocID and the body. The head query
// must then fill the parameters before the order type, the captions and the receiver's lookup are
// worked out from them.
void TfrmOrderRegView::OpenBodyOrder(int ADocID)
{
    TfrmBaseOrderView::OpenBodyOrder(ADocID);
    TabName = QStringLiteral("Рег. форма");

    const std::unique_ptr<TKVBQuery> head = OpenParamQuery(
        QStringLiteral("select od.order_type_id, od.isactive, o.deposit_c, o.contrag_c from orders o "
                       "join order_descriptors od on od.order_desc_id = o.order_desc_id where o.doc_id = :P0"),
        {DocID}, {ftInteger});
    // If the query finds no row, the parameters keep the values they had before.
    if (DocParamStore && !head->Eof()) {
        DocParamStore->SetPBNS(QStringLiteral("OrderType"), head->FBNS(QStringLiteral("order_type_id")));
        DocParamStore->SetPBNS(QStringLiteral("Receiver"), head->FBNS(QStringLiteral("deposit_c")));
        DocParamStore->SetPBNS(QStringLiteral("Initiator"), head->FBNS(QStringLiteral("contrag_c")));
    }
    const QString orderType = OrderType();
    ceOrderType->SetCodeStr(orderType);

    const TDocStatus status = Status();
    const TKVBBatchQuery& body = tblOrder();
    // The panels follow from the status together with whether a registration number and a refusal
    // text are present; a text of blanks counts as absent.
    const TRegStatusPanels panels =
        RegStatusPanels(status, !BodyText(body, QStringLiteral("REG_N")).trimmed().isEmpty(),
                        !BodyText(body, QStringLiteral("REJECTED")).trimmed().isEmpty(), false);
    pnRegNums->setVisible(panels.RegNums);
    pnRejected->setVisible(panels.Rejected);
    pnAbortCause->setVisible(panels.AbortCause);

    // Starts from "shown" on each opening; the two conditions below can only take the period away.
    FPeriodShown = true;
    // The order types without an execution period are a setting, a comma-separated list with 62 as
    // its default, so with the default an order of type 62 opens without the period.
    const QString withoutPeriod = GetControlVar(QStringLiteral("SYS"), QStringLiteral("ORD_WO_EXEC_P"),
                                                QStringLiteral("Перечень кодов опер.без пер.исп. (через ',')"), true,
                                                QStringLiteral("62"));
    // A template shows its name in place of number and date; an order without a period keeps
    // number and date. Both lose the period, in the checks as well as on the page.
    if (IsPattern() || (IsOrder() && OrderTypeInList(orderType, withoutPeriod))) {
        pnPattern->setVisible(IsPattern());
        pnNums->setVisible(IsOrder());
        FPeriodShown = false;
    }
    // This has to follow the status panels above, because it overrides their choice for the
    // registration numbers.
    if (GetDocTypeExtByCode(QStringLiteral("ORDER"), orderType) == dteAsAdvice) {
        FPeriodShown = false;
        pnRegNums->hide();
    }
    pnPeriod->setVisible(FPeriodShown);

    lbDeposit->setText(GetReceiverLabelText());
    lbContrag->setText(GetInitiatorLabelText());
    SetupReceiverLookup();

    // Hidden first, so that a text from an earlier opening does not remain when the status asks
    // for no information or the query finds none.
    pnConditionOfExecution->hide();
    if (ReadsExecutionInfo(status)) {
        const std::unique_ptr<TKVBQuery> info = OpenParamQuery(
            QStringLiteral("select * from v_order_request where doc_id = :P0"), {DocID}, {ftInteger});
        if (!info->Eof()) {
            mmConditionOfExecution->setPlainText(
                ExecutionInfoLine(info->FBND(QStringLiteral("info_date")), info->FBNS(QStringLiteral("info_text"))));
            pnConditionOfExecution->show();
        }
    }
    // Only adds to the choice made by status: a stored cause is shown even where the status alone
    // would leave the panel hidden.
    if (!BodyText(body, QStringLiteral("abort_cause")).trimmed().isEmpty())
        pnAbortCause->show();

    const bool operDate = ShowsRegisterOperDate(orderType);
    // AddRow makes label and edit two separate widgets in the grid, so both are switched.
    lbOperDate->setVisible(operDate);
    ed_oper_date->setVisible(operDate);

    if (ShowsOrderStatus(orderType)) {
        OrderStatusPanel->show();
        // The box can be changed only while the document is being edited; the button has a rule of
        // its own, which also weighs the status.
        const bool editing = status == TDocStatus::dsEdit;
        cbOrderStatus->setEnabled(editing);
        cbOrderStatus->setEditable(editing);
        ChangeOrderStatusButton->setEnabled(MayChangeOrderStatus(status));
    }
    // Last, so that the other pages find parameters that match the row just opened.
    PublishParams();
}

// Receiver and initiator are left out here: OpenBodyOrder takes them from the head query and
// OnPageExit from the body. With no store, or no row in the body, the parameters stay as they
// were.
void TfrmOrderRegView::PublishParams()
{
    if (!DocParamStore)
        return;
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return;
    const QDateTime created = BodyDateTime(body, QStringLiteral("CREATEDATE"));
    // An empty creation date publishes an invalid date here and empty text as DocDateTime.
    DocParamStore->SetPBND(QStringLiteral("DocDate"), created.date());
    DocParamStore->SetPBNS(QStringLiteral("DocDateTime"), DateTimeText(created));
    DocParamStore->SetPBNS(QStringLiteral("DocNum"), BodyText(body, QStringLiteral("CONTR_D_ID")));
    DocParamStore->SetPBNS(QStringLiteral("execute_dt"), DateTimeText(BodyDateTime(body, QStringLiteral("EXECUTE_DT"))));
    DocParamStore->SetPBNS(QStringLiteral("expirat_dt"), DateTimeText(BodyDateTime(body, QStringLiteral("EXPIRAT_DT"))));
}

void TfrmOrderRegView::OnPageExit()
{
    PublishParams();
    const TKVBBatchQuery& body = tblOrder();
    // PublishParams returns silently in these same cases, so the conditions are tested again
    // before the body is read.
    if (!DocParamStore || !body.Active() || body.IsEmpty())
        return;
    DocParamStore->SetPBNS(QStringLiteral("Initiator"), BodyText(body, QStringLiteral("CONTRAG_C")));
    DocParamStore->SetPBNS(QStringLiteral("Receiver"), BodyText(body, QStringLiteral("DEPOSIT_C")));
}

// The receiver's code is compared exactly, so surrounding blanks would select the clients' view.
// The depository's code gives "select * from q_contrag ", any other code, an empty one included,
// "select * from q_clients ".
void SetInitiatorLookupForReceiver(TCodeEdit& initiator, const QString& receiver)
{
    const bool depository = receiver == QLatin1String(kDepositoryCode);
    const QString view = depository ? QStringLiteral("q_contrag") : QStringLiteral("q_clients");
    const QString kind = depository ? QStringLiteral("Доверители") : QStringLiteral("Инвесторы и клиенты");
    // The trailing blank keeps the view's name apart from a clause appended later.
    initiator.SetSQLText(QStringLiteral("select * from %1 ").arg(view));
    initiator.CaptionDialog = QStringLiteral("Возможные инициаторы / %1").arg(kind);
}

// Reads the text in the edit, not the body's column, so it goes by what the user sees.
void TfrmOrderRegView::ed_deposit_cExit()
{
    SetInitiatorLookupForReceiver(*ed_contrag_c, ed_deposit_c->Text());
}

void TfrmOrderRegView::ed_contrag_cEnter()
{
    SetContragentDBCodeEditSql(*ed_contrag_c, ed_deposit_c->Text());
}

void TfrmOrderRegView::ed_execute_dtChange()
{
    CorrectExpirateDate();
}

// Does nothing, and locks nothing, if the type has no calculated period, the body cannot be edited
// or the start is empty. Otherwise only the date of the end is replaced.
void TfrmOrderRegView::CorrectExpirateDate()
{
    const QString orderType = OrderType();
    if (!IsExecPeriodCalculated(orderType) || !CanEditBody())
        return;
    TKVBBatchQuery& body = tblOrder();
    const QDateTime start = BodyDateTime(body, QStringLiteral("EXECUTE_DT"));
    if (!start.isValid())
        return;
    const QDateTime old = BodyDateTime(body, QStringLiteral("EXPIRAT_DT"));
    const QDateTime computed = CalcOrderExpireDate(orderType, start);
    // An end time already entered survives. If the calculation gives 04.04.2024 23:59:59 and the
    // old end was at 18:30:00, the new end is 04.04.2024 18:30:00; with no old end, the calculated
    // time is used.
    body.FieldByName(QStringLiteral("EXPIRAT_DT"))
        .SetAsDateTime(QDateTime(computed.date(), old.isValid() ? old.time() : computed.time()));
    // Locked because the next exit from the start date would overwrite an end date typed here.
    ed_expirat_dt->setEnabled(false);
    ed_expirat_tm->setEnabled(false);
}

// The documents row is written only if the number or the creation date changed; the inherited
// update runs in either case, after it.
void TfrmOrderRegView::UpdateEdit()
{
    TKVBBatchQuery& body = tblOrder();
    if (body.Active() && !body.IsEmpty()
        && (FieldChanged(QStringLiteral("CONTR_D_ID")) || FieldChanged(QStringLiteral("CREATEDATE")))) {
        // The document list shows the number on one line.
        QString number = BodyText(body, QStringLiteral("CONTR_D_ID"));
        // Each of the two characters becomes its own blank, so a Windows line break turns into two
        // blanks.
        number.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        const TField& created = body.FieldByName(QStringLiteral("CREATEDATE"));
        // Values and types are matched by position to :P0, :P1 and :P2. A null creation date is
        // passed as an empty QVariant and clears DOC_DATE.
        ExecParamSQL(QStringLiteral("update documents set DOC_NUM = :P0, DOC_DATE = :P1 where DOC_ID = :P2"),
                     {number, created.IsNull() ? QVariant() : QVariant(created.AsDateTime()), DocID},
                     {ftString, ftDateTime, ftInteger});
    }
    TfrmBaseOrderView::UpdateEdit();
}

// ErrorText is overwritten in every case, and empty means passed. Whether the number is free is
// handed over as a function, so that lookup runs only if the rules ask for it.
bool TfrmOrderRegView::ValidCheck(QString& ErrorText)
{
    const TKVBBatchQuery& body = tblOrder();
    TRegValidValues values;
    values.IsOrder = IsOrder();
    values.Number = BodyText(body, QStringLiteral("CONTR_D_ID"));
    values.PeriodShown = FPeriodShown;
    values.Start = BodyDateTime(body, QStringLiteral("EXECUTE_DT"));
    values.End = BodyDateTime(body, QStringLiteral("EXPIRAT_DT"));
    const QDateTime created = BodyDateTime(body, QStringLiteral("CREATEDATE"));
    ErrorText = RegValidCheckText(values, [&] { return IsOrderNumberFree(values.Number, DocID, created); });
    return ErrorText.isEmpty();
}

// Publishes first, so that the parameters agree with the values being checked. Findings go into
// the shared error list; the return value is that of the inherited check.
TErrorType TfrmOrderRegView::SyntaxCheck(int ADocID)
{
    OnPageExit();
    const TKVBBatchQuery& body = tblOrder();
    TRegSyntaxValues values;
    values.IsOrder = IsOrder();
    values.IsPattern = IsPattern();
    values.PeriodShown = FPeriodShown;
    values.Number = BodyText(body, QStringLiteral("CONTR_D_ID"));
    values.CreateDate = BodyDateTime(body, QStringLiteral("CREATEDATE")).date();
    values.PatternName = BodyText(body, QStringLiteral("description"));
    values.Start = BodyDateTime(body, QStringLiteral("EXECUTE_DT"));
    values.End = BodyDateTime(body, QStringLiteral("EXPIRAT_DT"));
    values.OrderType = OrderType();
    // The longest permitted period is looked up only for an order that has one; otherwise the
    // field keeps its initial value.
    if (values.IsOrder && values.PeriodShown)
        values.MaxPeriod = GetOrderMaxPeriod(values.OrderType);
    // Trimmed, so a code of blanks reaches the rules as empty.
    values.Receiver = BodyText(body, QStringLiteral("DEPOSIT_C")).trimmed();
    values.ReceiverCaption = GetReceiverLabelText();
    values.Initiator = BodyText(body, QStringLiteral("CONTRAG_C")).trimmed();
    values.InitiatorCaption = GetInitiatorLabelText();
    if (values.IsOrder)
        values.OwnCode = GetOwnCode();
    // isVisibleTo asks whether the panel would show if the page did. isVisible would be false
    // while another tab is in front, and the status would then go unchecked.
    if (OrderStatusPanel->isVisibleTo(this)) {
        values.OrderStatusText = cbOrderStatus->currentText();
        // The permitted captions travel with the current text because the box is editable in
        // dsEdit and can hold text that is in none of its items.
        for (int i = 0; i < cbOrderStatus->count(); ++i)
            values.OrderStatusItems << cbOrderStatus->itemText(i);
    }
    ReportFindings(RegSyntaxFindings(values));
    return TfrmBaseOrderView::SyntaxCheck(ADocID);
}

QWidget* TfrmOrderRegView::OrderStatusBox() const
{
    return cbOrderStatus;
}

// Each value of the enum listed here has its control; a new one needs a case, or its findings are
// reported with a null control.
QWidget* TfrmOrderRegView::ControlOf(TRegControl control) const
{
    switch (control) {
    case TRegControl::Number: return ed_contr_d_id;
    case TRegControl::CreateDate: return ed_createdate;
    case TRegControl::PatternName: return ed_description;
    case TRegControl::StartDate: return ed_execute_dt;
    case TRegControl::EndDate: return ed_expirat_dt;
    case TRegControl::Receiver: return ed_deposit_c;
    case TRegControl::Initiator: return ed_contrag_c;
    case TRegControl::OrderStatus: return cbOrderStatus;
    }
    return nullptr;
}

// PageIndex ties each finding to this page's tab, and ControlOf to the control on it.
void TfrmOrderRegView::ReportFindings(const QList<TRegFinding>& findings)
{
    for (const TRegFinding& finding : findings)
        OrderSyntaxChecker().AddErrorInList(finding.Type, finding.Text, PageIndex, ControlOf(finding.Control));
}

// Passes on the caption shown in the box, such as "NEWM - для исполнения", not the bare code. An
// id of zero or less means there is no new document, and this form then stays open.
void TfrmOrderRegView::ChangeOrderStatusButtonClick()
{
    try {
        const int newId = DocManager().CreateOrder530(DocID, cbOrderStatus->currentText());
        if (newId > 0) {
            // The new order is opened before this form is saved and closed.
            GetAfterItOpenDoc().AfterItOpenDoc(newId, true);
            DocManager().SaveAndCloseEditForm(true);
        }
    } catch (const std::exception& e) {
        // Caught here because an exception must not leave a slot and pass through Qt's event loop.
        ReportException(e);
    }
}
