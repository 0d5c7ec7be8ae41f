/*
 * Edits one registrar and opens what belongs to it: its questionnaire, its securities and the
 * details of its transfer-agent contract. The version lists are filled before the base class gets
 * the dataset, and the button handlers run through a guard that reports exceptions. The
 * questionnaire works directly on the editor's row, so the row's values are kept beforehand and
 * put back if nothing is to be saved. The contract window takes the same dataset, reads the
 * registrar's code from it and runs two queries of its own, whose grids are rearranged after each
 * model reset.
 */
#include "directories/editors/DirectoryItemRegistrator.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/RecordUtils.h"
#include "directories/editors/DirectoryItemParticipantRules.h"
#include "directories/editors/SimpleItemEdits.h"
#include "directories/items/AnketaForms.h"
#include "directories/window/ShowDirectory.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/UpperCaseValidator.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/kvbTimeEdit.h"
#include "coreui/ZeltStartup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <functional>

namespace {

const QString kRegistratorCaption = QStringLiteral("Регистратор");
const QString kQuestionnaireOrder = QStringLiteral("4RESTR01");

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A button's handler may raise (a failed read, a window that cannot open):
// it is reported, and the editor stays as it was.
void Guarded(const std::function<void()>& handler)
{
    // The handlers are called from Qt's signal dispatch, which an exception must not pass through.
    // What derives from std::exception stops here; any other thrown type would still get out.
    try {
        handler();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

// Gives an empty text when there is no dataset, when it is closed or has no rows, or when the
// field is missing. Callers can therefore test the text alone, but cannot tell these cases from a
// blank field.
QString FieldText(const TDataSource& source, const char* name)
{
    const TDataSet* row = source.DataSet();
    const TField* field = row && row->Active() && !row->IsEmpty() ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

// Replaces the items of a version box with the versions active for the questionnaire's order type
// under the given schema type. SetDataSet calls it once for each of the two boxes.
void FillVersions(TDBComboBox* box, const QString& schemaType)
{
    QStringList versions;
    GetActiveSchemaVersions(kQuestionnaireOrder, versions, schemaType);
    // Clearing and refilling a combo box changes its current item and would emit change signals,
    // as if the user had chosen something. The blocker lasts to the end of the function, so it
    // covers DataChange too.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(versions);
    // The row's value is shown again among the new items.
    box->DataChange();
}

} // namespace

// Builds the edits first, then places them, then connects the buttons, and calls Prepare at the
// end. The edits are tied to fields by name with no data source yet; the row arrives later through
// SetDataSet.
TfrmDirectoryItemRegistrator::TfrmDirectoryItemRegistrator(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemRegistrator"));
    setWindowTitle(kRegistratorCaption);
    auto* grid = new QGridLayout;
    Body()->addLayout(grid);
    edPersonCode = MakeItemEdit(pnBody, "edPersonCode", QStringLiteral("person_code"));
    // The validator's parent is the edit, so it is deleted together with it.
    edPersonCode->setValidator(new TUpperCaseValidator(edPersonCode));
    edShortName = MakeItemEdit(pnBody, "edShortName", QStringLiteral("short_name"));
    mmName = new TDBMemo(pnBody);
    mmName->setObjectName(QStringLiteral("mmName"));
    mmName->SetDataSource(nullptr, QStringLiteral("name"));
    // Limits the memo to about four lines of its own font, so the height follows the font in use.
    mmName->setMaximumHeight(mmName->fontMetrics().height() * 4);
    cbSedParticipant =
        MakeYesNoBox(pnBody, "cbSedParticipant", QStringLiteral("SEDPARTICIPANT"), QStringLiteral("Участник СЭД КВБ"));
    edVersionPartad = new TDBComboBox(pnBody);
    edVersionPartad->setObjectName(QStringLiteral("edVersionPartad"));
    edVersionPartad->setEditable(false);
    edVersionPartad->SetDataSource(nullptr, QStringLiteral("version"));
    edMFUNVersionPartad = new TDBComboBox(pnBody);
    edMFUNVersionPartad->setObjectName(QStringLiteral("edMFUNVersionPartad"));
    // Takes a typed version as well as a listed one, unlike edVersionPartad above, which is
    // limited to its list.
    edMFUNVersionPartad->setEditable(true);
    edMFUNVersionPartad->SetDataSource(nullptr, QStringLiteral("mfun_version"));
    cbAgrOfSign =
        MakeYesNoBox(pnBody, "cbAgrOfSign", QStringLiteral("Agr_of_sign"), QStringLiteral("Участник Соглашения об ЭП"));
    cbViaTa = MakeYesNoBox(pnBody, "cbViaTa", QStringLiteral("via_ta"), QStringLiteral("Через трансфер-агента"));
    cbTaAgreement =
        MakeYesNoBox(pnBody, "cbTaAgreement", QStringLiteral("ta_agreement"), QStringLiteral("ТА договор с КВБ"));
    btAnket = MakeButton(pnBody, "btAnket", QStringLiteral("Анкета регистратора ..."));
    btAnket2 = MakeButton(pnBody, "btAnket2", QStringLiteral("Анкета регистратора ..."));
    btnTaDetail = MakeButton(pnBody, "btnTaDetail", QStringLiteral("Детали ТА договора"));
    btIssues = MakeButton(pnBody, "btIssues", QStringLiteral("Учитываемые выпуски ..."));

    PageBuilder::GridRow(*grid, QStringLiteral("Код регистратора"), edPersonCode, btAnket);
    PageBuilder::GridRow(*grid, QStringLiteral("Краткое наименование"), edShortName);
    PageBuilder::GridRow(*grid, QStringLiteral("Полное наименование"), mmName);
    grid->addWidget(cbSedParticipant, grid->rowCount(), 1, 1, 2);
    PageBuilder::GridRow(*grid, QStringLiteral("Версия ПАРТАД"), edVersionPartad);
    PageBuilder::GridRow(*grid, QStringLiteral("Версия ПАРТАД (ПАИ)"), edMFUNVersionPartad);
    auto* agent = new QGroupBox(pnBody);
    agent->setObjectName(QStringLiteral("gbTransferAgent"));
    auto* agentLayout = new QGridLayout(agent);
    agentLayout->addWidget(cbAgrOfSign, 0, 0);
    agentLayout->addWidget(cbViaTa, 1, 0);
    agentLayout->addWidget(cbTaAgreement, 2, 0);
    agentLayout->addWidget(btnTaDetail, 2, 1);
    grid->addWidget(agent, grid->rowCount(), 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btAnket2);
    buttons->addStretch(1);
    buttons->addWidget(btIssues);
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 3);
    grid->setColumnStretch(1, 1);
    edPersonCode->setMinimumWidth(160);

    // Both questionnaire buttons share one handler. With the form as the context object, the
    // connections end when the form is destroyed.
    for (QPushButton* button : {btAnket, btAnket2})
        connect(button, &QPushButton::clicked, this, [this] { Guarded([this] { btAnketClick(); }); });
    connect(btIssues, &QPushButton::clicked, this, [this] { Guarded([this] { btIssuesClick(); }); });
    connect(btnTaDetail, &QPushButton::clicked, this, [this] { Guarded([this] { btnTaDetailClick(); }); });
    Prepare();
}

TfrmDirectoryItemRegistrator::~TfrmDirectoryItemRegistrator() = default;

void TfrmDirectoryItemRegistrator::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    // The code alone is the key, so a clash means a second registrar with the same code, and
    // GetKeyErrorText quotes that code.
    FKeyFields = QStringLiteral("person_code");
}

void TfrmDirectoryItemRegistrator::SetDataSet(TDataSet* DataSet)
{
    // The lists are filled before the base class attaches the new row, so the row's version finds
    // its items already in place. In a batch check the lists are not needed, and skipping them
    // saves two version lookups for each dataset.
    if (!InBatchSyntaxCheck()) {
        FillVersions(edVersionPartad, QStringLiteral("PARTAD"));
        FillVersions(edMFUNVersionPartad, QStringLiteral("PARTAD_RCI"));
    }
    TfrmDirectoryItemBase::SetDataSet(DataSet);
}

void TfrmDirectoryItemRegistrator::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // The code is the one field this form requires by itself; without a dataset no check is added.
    if (DataSet)
        AddRequiredCheck(QStringLiteral("person_code"), QStringLiteral("Код регистратора"));
}

void TfrmDirectoryItemRegistrator::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    // These two boxes show the contract's state and cannot be ticked here. They are disabled after
    // the base class has shown the form, so its own handling does not come later.
    cbAgrOfSign->setEnabled(false);
    cbTaAgreement->setEnabled(false);
    // Worked out once per showing, since the user cannot change the flag in this dialog: an empty
    // value or "N" leaves the button disabled, "Y" enables it.
    btnTaDetail->setEnabled(RegistratorTaDetailEnabled(FieldText(*DataSource(), "ta_agreement")));
}

QString TfrmDirectoryItemRegistrator::ValidCheck()
{
    // Tests the row's value, not the text in the edit as Code does, and a code of spaces counts as
    // missing. Only when the code is there does the base class give its own verdict.
    if (FieldText(*DataSource(), "person_code").trimmed().isEmpty())
        return QStringLiteral("Обязательное поле \"Код регистратора\" должно быть заполнено");
    return TfrmDirectoryItemBase::ValidCheck();
}

QString TfrmDirectoryItemRegistrator::GetKeyErrorText()
{
    return RegistratorKeyErrorText(FieldText(*DataSource(), "person_code"));
}

QString TfrmDirectoryItemRegistrator::Code() const
{
    // What the edit shows: a code typed and not yet left counts too.
    return edPersonCode->text().trimmed();
}

// Opens the questionnaire on the same row this editor shows, so its changes land in that row at
// once. The code has to be filled first; otherwise the user gets a warning and is taken to the
// code edit.
void TfrmDirectoryItemRegistrator::btAnketClick()
{
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    if (Code().isEmpty()) {
        MsgWarning(sRegistratorCodeWarning, edPersonCode);
        edPersonCode->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The form has both a parent and a unique_ptr. That is no double deletion: a QObject deleted
    // early removes itself from its parent's children.
    std::unique_ptr<TfrmDirectoryItemAnketa> anketa(CreateCurrentAnketaForm(atJuri, this));
    // The values must be copied before the questionnaire gets the row, because it may change them
    // from then on.
    const QVariant kept = RecordToVarArray(*row);
    anketa->SetDataSet(row);
    anketa->EditItem(this);
    // The answer has to be read before the reset below destroys the form that holds it.
    const bool mustSave = anketa->MustSave();
    // The questionnaire goes before the row is restored, so its edits no longer exist when the old
    // values are written back.
    anketa.reset();
    // If there is something to save, the changes stay in the row for this editor to keep;
    // otherwise the row gets back the values it had when the button was pressed, including what
    // was typed in this editor and already written to the row.
    if (!mustSave)
        VarArrayToRecord(*row, kept);
}

void TfrmDirectoryItemRegistrator::btIssuesClick()
{
    // The directory is opened for the code on the screen, so a code just typed is used even before
    // it reaches the row.
    ShowDirectory(dtSecurityRegistrator, QStringLiteral("REGISTRATOR_CODE"), Code());
}

void TfrmDirectoryItemRegistrator::btnTaDetailClick()
{
    // A local object is enough because exec returns only after the window is closed. The window
    // shares this editor's dataset and uses it for the registrar's code and working hours.
    TfrmDirectoryTaDetailDoc detail(this);
    detail.SetDataSet(DataSource()->DataSet());
    detail.exec();
}

// --- the transfer-agent contract ------------------------------------------------

namespace {

// Pairs of field name and caption: even positions hold the field, odd ones its caption. The order
// of the pairs is the order of the columns on screen, and ArrangeColumns hides a field that is not
// listed, so a new column needs its pair here as well as its place in the query.
const QStringList kOperationColumns{QStringLiteral("order_type_id"), QStringLiteral("Тип документа"),
                                    QStringLiteral("ordername"),     QStringLiteral("Наименование документа"),
                                    QStringLiteral("begin_date"),    QStringLiteral("Дата начала действия операции"),
                                    QStringLiteral("end_date"),      QStringLiteral("Дата окончания действия операции")};
const QStringList kIssuerColumns{QStringLiteral("issuer_full_name"), QStringLiteral("Полное наименование эмитента"),
                                 QStringLiteral("fcsm_code"),        QStringLiteral("Код, присвоенный ФСФР эмитенту"),
                                 QStringLiteral("begin_date"),       QStringLiteral("Дата начала приема документов"),
                                 QStringLiteral("end_date"),         QStringLiteral("Дата окончания приема документов")};

// The hours are for display, hence read-only. The width is twice that of "00:00", which leaves
// room for the edit's frame and buttons.
TkvbDBTimeEdit* MakeTime(QWidget* parent, const char* name, const QString& field)
{
    TkvbDBTimeEdit* edit = PageBuilder::TimeEdit(parent, QString::fromLatin1(name), field);
    edit->SetReadOnly(true);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) * 2);
    return edit;
}

// Makes a grid for viewing: no cell editing, one whole row selected at a time. The grid does not
// own the query, so the query must outlive it or be detached first, as the destructor of
// TfrmDirectoryTaDetailDoc does.
TFiltereddxDBGrid* MakeGrid(QWidget* parent, const char* name, TKVBADOQuery& query)
{
    auto* grid = new TFiltereddxDBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->SetDataSet(&query);
    return grid;
}

} // namespace

// The queries are created in the initializer list because MakeGrid needs them in the body. They
// stay closed until SetDataSet supplies a registrar's code.
TfrmDirectoryTaDetailDoc::TfrmDirectoryTaDetailDoc(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
    , m_operations(std::make_unique<TKVBADOQuery>())
    , m_issuers(std::make_unique<TKVBADOQuery>())
{
    setObjectName(QStringLiteral("frmDirectoryTaDetailDoc"));
    setWindowTitle(QStringLiteral("Детали ТА договора"));
    resize(760, 560);
    // The join to order_codes supplies the document's name. It is an inner join, so an operation
    // whose order type is not in order_codes does not appear; neither does one that is not marked
    // in use.
    m_operations->SetSQLText(QStringLiteral("select tao.person_code ,\n          tao.order_type_id ,\n"
                                            "          tao.begin_date ,\n          tao.end_date,\n"
                                            "          oc.order_name as ordername\nfrom ta_operations tao,\n"
                                            "       order_codes oc\nwhere tao.person_code= :personcode\n"
                                            "and oc.order_type_id=tao.order_type_id\nand tao.in_use = 'Y'"));
    m_issuers->SetSQLText(QStringLiteral("select    person_code ,\n\tissuer_full_name,\n\tfcsm_code ,\n\tbegin_date,\n"
                                         "\tend_date \nfrom ta_Issuers\nwhere person_code= :personcode\n"
                                         "and in_use = 'Y'"));

    auto* head = new QGridLayout;
    Body()->addLayout(head);
    edPersonCode = new TDBCodeEdit(pnBody);
    edPersonCode->setObjectName(QStringLiteral("edPersonCode"));
    edPersonCode->SetDataSource(nullptr, QStringLiteral("person_code"));
    edPersonCode->SetSQLText(QStringLiteral("select * from persons"));
    edPersonCode->Columns.Clear();
    AddCodeEditColumn(*edPersonCode, QStringLiteral("person_code"), QStringLiteral("Код"), -25);
    AddCodeEditColumn(*edPersonCode, QStringLiteral("SHORT_NAME"), QStringLiteral("Наименование"), -75);
    edPersonCode->SetReadOnly(true);
    edPersonCode->SetTableReadOnly(true);
    edPersonName = new QLineEdit(pnBody);
    edPersonName->setObjectName(QStringLiteral("edPersonName"));
    // Links the name edit to the code edit; SetDataSet later asks for the person's details through
    // GetInfoWithoutDialog.
    edPersonCode->SetNameEdit(edPersonName);
    PageBuilder::GridRow(*head, QStringLiteral("Регистратор"), edPersonCode, edPersonName);
    edBeginTime = MakeTime(pnBody, "edBeginTime", QStringLiteral("begin_time"));
    edEndTime = MakeTime(pnBody, "edEndTime", QStringLiteral("end_time"));
    auto* hours = new QHBoxLayout;
    hours->addWidget(edBeginTime);
    auto* till = new QLabel(QStringLiteral("   по   "), pnBody);
    till->setBuddy(edEndTime);
    hours->addWidget(till);
    hours->addWidget(edEndTime);
    hours->addStretch(1);
    // The row number is taken once, before anything is added: adding the label makes rowCount
    // grow, and a second call would put the hours one row below their caption.
    const int hoursRow = head->rowCount();
    auto* from = new QLabel(QStringLiteral("Время работы Регистратора с"), pnBody);
    from->setBuddy(edBeginTime);
    head->addWidget(from, hoursRow, 0);
    head->addLayout(hours, hoursRow, 1, 1, 2);
    head->setColumnStretch(2, 1);

    auto* operations = new QGroupBox(QStringLiteral("Допустимые операции"), pnBody);
    auto* operationsLayout = new QVBoxLayout(operations);
    grdOperations = MakeGrid(operations, "grdOperations", *m_operations);
    operationsLayout->addWidget(grdOperations);
    Body()->addWidget(operations, 1);

    auto* issuers = new QGroupBox(QStringLiteral("Список эмитентов"), pnBody);
    auto* issuersLayout = new QVBoxLayout(issuers);
    grdIssuers = MakeGrid(issuers, "grdIssuers", *m_issuers);
    pnIssuersFilter = new TFltPanel(issuers);
    pnIssuersFilter->setObjectName(QStringLiteral("pnIssuersFilter"));
    issuersLayout->addWidget(grdIssuers);
    issuersLayout->addWidget(pnIssuersFilter);
    Body()->addWidget(issuers, 1);

    // A model reset makes the header forget which columns were hidden and moved, so the
    // arrangement is repeated after each one rather than done once here. Reopening the query for
    // another registrar is covered in this way.
    connect(grdOperations->DataSetModel(), &QAbstractItemModel::modelReset, this,
            [this] { ArrangeColumns(grdOperations, *m_operations, kOperationColumns); });
    connect(grdIssuers->DataSetModel(), &QAbstractItemModel::modelReset, this,
            [this] { ArrangeColumns(grdIssuers, *m_issuers, kIssuerColumns); });
    Prepare();
}

TfrmDirectoryTaDetailDoc::~TfrmDirectoryTaDetailDoc()
{
    // The queries are members and die right after this body, while the grids are child widgets
    // deleted later by the QWidget base. Detaching the grids keeps them from holding pointers to
    // destroyed queries in between.
    grdOperations->SetDataSet(nullptr);
    grdIssuers->SetDataSet(nullptr);
}

void TfrmDirectoryTaDetailDoc::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Both queries are closed before the dataset is examined, so a missing or empty one leaves the
    // lists empty instead of showing the previous registrar's rows.
    m_operations->Close();
    m_issuers->Close();
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return;
    const QString code = DataSet->FieldByName(QStringLiteral("person_code")).AsString();
    for (TKVBADOQuery* query : {m_operations.get(), m_issuers.get()}) {
        // Connection and parameter are set while the query is closed, and Open comes last, so it
        // runs for this code. The connection is taken anew on each call from the calling thread's
        // ThreadDU.
        query->SetConnection(ThreadDU().prior());
        query->ParamByName(QStringLiteral("personcode")).Value = code;
        query->Open();
    }
    // The filter panel gets its grid after the issuers query has been opened; without a row this
    // point is not reached.
    pnIssuersFilter->SetGrid(grdIssuers);
    edPersonCode->GetInfoWithoutDialog();
}

// Gives the listed fields their captions, then shows just those columns in the order of the list.
// It runs on every model reset and starts from scratch each time, so repeating it does no harm.
void TfrmDirectoryTaDetailDoc::ArrangeColumns(TFiltereddxDBGrid* grid, TKVBADOQuery& query,
                                              const QStringList& columns)
{
    // A reset can also come while the query is closed, when there are no fields to caption or
    // place.
    if (!query.Active())
        return;
    // Steps through the pairs; the bound i + 1 keeps a last name without a caption from reading
    // past the end. A field the query does not have is passed over.
    for (int i = 0; i + 1 < columns.size(); i += 2)
        if (TField* field = query.FindField(columns.at(i)))
            field->SetDisplayLabel(columns.at(i + 1));
    const TDataSetModel& model = *grid->DataSetModel();
    QHeaderView* header = grid->horizontalHeader();
    // Everything is hidden first, so a field selected but not listed, such as person_code, stays
    // out of sight.
    for (int c = 0; c < model.columnCount(); ++c)
        grid->setColumnHidden(c, true);
    for (int i = 0; i + 1 < columns.size(); i += 2) {
        const int column = model.ColumnOfField(columns.at(i));
        if (column < 0)
            continue;
        grid->setColumnHidden(column, false);
        // moveSection works with positions on screen, so the model's column number is translated
        // first. The target is the pair's number: begin_date at index 4 goes to position 2. Going
        // from left to right, each column is fetched from its target or further right, so those
        // already placed do not shift.
        header->moveSection(header->visualIndex(column), i / 2);
    }
    // Comes last because the widths depend on the captions set above.
    grid->resizeColumnsToContents();
}
