#include "directories/items/DirectoryItemSecurity.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

TkvbDBEdit* MakeEdit(QWidget* parent, const char* name, const QString& field, int maxLength)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(nullptr, field);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

TDBCodeEdit* MakeCode(QWidget* parent, const char* name, const QString& field, const QString& dialog,
                      const QString& sql, const std::initializer_list<std::pair<const char*, const char*>>& columns)
{
    auto* edit = new TDBCodeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(nullptr, field);
    edit->CaptionDialog = dialog;
    edit->SetSQLText(sql);
    edit->Columns.Clear();
    for (const auto& [fieldName, caption] : columns)
        AddCodeEditColumn(*edit, QString::fromLatin1(fieldName), QString::fromUtf8(caption), -25);
    return edit;
}

TDBCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& field, const QString& caption,
                       const QString& checked, const QString& unchecked)
{
    auto* box = new TDBCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setText(caption);
    box->SetDataSource(nullptr, field);
    box->ValueChecked = checked;
    box->ValueUnchecked = unchecked;
    return box;
}

} // namespace

TfrmDirectoryItemSecurity::TfrmDirectoryItemSecurity(QWidget* parent, QSqlDatabase db, TRandomSource random,
                                                     QString ownCode)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db)), FOwnCode(std::move(ownCode)), FRandom(std::move(random))
{
    setObjectName(QStringLiteral("frmDirectoryItemSecurity"));
    setWindowTitle(QStringLiteral("Код ценной бумаги"));
    FRows = std::make_unique<TSecurityFirstStepRows>(FDb, FRandom);
    const QString registrarsSql = QStringLiteral("select * from q_registrators");
    const QString issuersSql = QStringLiteral("select * from q_issuers");

    pnFirstStep = new QGroupBox(pnBody);
    pnFirstStep->setObjectName(QStringLiteral("pnFirstStep"));
    auto* first = new QGridLayout(pnFirstStep);
    edFirstRegistrar = MakeCode(pnFirstStep, "edFirstRegistrar", QStringLiteral("registrator_code"),
                                QStringLiteral("Регистраторы"), registrarsSql,
                                {{"person_code", "Код"}, {"short_name", "Наименование"}});
    edFirstStateRegi = MakeEdit(pnFirstStep, "edFirstStateRegi", QStringLiteral("state_regi"), 35);
    auto* issuerGroup = new QGroupBox(QStringLiteral("Эмитент / УК (для инв.паев)"), pnFirstStep);
    auto* issuerLayout = new QGridLayout(issuerGroup);
    edFirstIssuer = MakeCode(issuerGroup, "edFirstIssuer", QStringLiteral("issuer_code"),
                             QStringLiteral("Эмитенты / УК (для инв.паев)"), issuersSql,
                             {{"person_code", "Код"}, {"short_name", "Наименование"}});
    edNewIssuer = new QLineEdit(issuerGroup);
    edNewIssuer->setObjectName(QStringLiteral("edNewIssuer"));
    edNewIssuer->setMaxLength(60);
    issuerLayout->addWidget(new QLabel(QStringLiteral("Существующий"), issuerGroup), 0, 0);
    issuerLayout->addWidget(edFirstIssuer, 0, 1);
    issuerLayout->addWidget(new QLabel(QStringLiteral("Новый"), issuerGroup), 1, 0);
    issuerLayout->addWidget(edNewIssuer, 1, 1);
    first->addWidget(new QLabel(QStringLiteral("Регистратор/ место хранения"), pnFirstStep), 0, 0);
    first->addWidget(edFirstRegistrar, 0, 1);
    first->addWidget(new QLabel(QStringLiteral("Рег. номер"), pnFirstStep), 1, 0);
    first->addWidget(edFirstStateRegi, 1, 1);
    first->addWidget(issuerGroup, 2, 0, 1, 2);
    Body()->addWidget(pnFirstStep);

    pnMain = new QWidget(pnBody);
    pnMain->setObjectName(QStringLiteral("pnMain"));
    auto* main = new QGridLayout(pnMain);
    int row = 0;
    auto put = [&](const QString& caption, QWidget* edit, QLabel** label = nullptr) {
        auto* l = new QLabel(caption, pnMain);
        l->setBuddy(edit);
        if (label)
            *label = l;
        main->addWidget(l, row, 0);
        main->addWidget(edit, row++, 1);
    };
    edSecurityCode = MakeEdit(pnMain, "edSecurityCode", QStringLiteral("SECURITY_C"), 12);
    edShortName = MakeEdit(pnMain, "edShortName", QStringLiteral("SHORT_NAME"), 35);
    cbIsActive = MakeCheck(pnMain, "cbIsActive", QStringLiteral("isactive"), QStringLiteral("Снята с обслуживания"),
                           QStringLiteral("N"), QStringLiteral("Y"));
    edStateRegi = MakeEdit(pnMain, "edStateRegi", QStringLiteral("state_regi"), 35);
    cbBridge = MakeCheck(pnMain, "cbBridge", QStringLiteral("kvb_dcc_bridge"), QStringLiteral("Мост КВБ-ДКК"),
                         QStringLiteral("Y"), QStringLiteral("N"));
    edIssueType = MakeCode(pnMain, "edIssueType", QStringLiteral("issue_type"), QStringLiteral("Вид ценной бумаги"),
                           QStringLiteral("select partad_code as field_value, display_value\r\nfrom v_partad_dicts_version\r\n"
                                          "where partad_dict_id = 'SCLS' and schema_type = 'PARTAD' and version = "
                                          "'FCDR_13_01'"),
                           {{"field_value", "Код"}, {"display_value", "Наименование"}});
    edIssueCategory = MakeCode(pnMain, "edIssueCategory", QStringLiteral("issue_category"),
                               QStringLiteral("Категория ценной бумаги"),
                               QStringLiteral("select * from v_partad_dicts where partad_dict_id = 'SCAT'"),
                               {{"partad_code", "Код"}, {"display_value", "Наименование"}});
    edRegistrar = MakeCode(pnMain, "edRegistrar", QStringLiteral("registrator_code"), QStringLiteral("Регистраторы"),
                           registrarsSql, {{"person_code", "Код"}, {"short_name", "Наименование"}});
    edIssuer = MakeCode(pnMain, "edIssuer", QStringLiteral("issuer_code"), QStringLiteral("Эмитенты / УК (для инв.паев)"),
                        issuersSql, {{"person_code", "Код"}, {"short_name", "Наименование"}});
    edPoolName = MakeEdit(pnMain, "edPoolName", QStringLiteral("pool_name"), 254);
    edDepositoryCode = MakeEdit(pnMain, "edDepositoryCode", QStringLiteral("depository_code"), 12);
    edDepositoryName = MakeEdit(pnMain, "edDepositoryName", QStringLiteral("depository_name"), 254);
    edIntegerPart = MakeCode(pnMain, "edIntegerPart", QStringLiteral("integer_part_fi_kvb_code"),
                             QStringLiteral("Ценные бумаги"),
                             QStringLiteral("select security_c, short_name from securities where (integer_part_fi_kvb_code "
                                            "is null or (integer_part_fi_kvb_code = ''))"),
                             {{"security_c", "Код"}, {"short_name", "Наименование"}});
    edDenominator = MakeEdit(pnMain, "edDenominator", QStringLiteral("denominator"), 18);
    edFaceValue = MakeEdit(pnMain, "edFaceValue", QStringLiteral("face_value"), 23);
    edFaceCurrency = MakeCode(pnMain, "edFaceCurrency", QStringLiteral("face_currency"), QStringLiteral("Код валюты"),
                              QStringLiteral("select * from currencies"), {{"currency_c", "Код"}, {"name", "Наименование"}});
    edDc = MakeCode(pnMain, "edDc", QStringLiteral("dc"), QStringLiteral("Центры распространения данных"),
                    QStringLiteral("select * from distribution_centers order by distribution_center"),
                    {{"distribution_center", "Код"}, {"name", "Наименование"}});
    edDc->SetMaxLength(3);
    put(QStringLiteral("Код ц.б."), edSecurityCode);
    put(QStringLiteral("Краткое наименование/Индивидуальное обозначение ИСУ"), edShortName);
    main->addWidget(cbIsActive, row, 0);
    main->addWidget(cbBridge, row++, 1);
    put(QStringLiteral("Рег. номер / № решения о формировании имущественного пула"), edStateRegi);
    put(QStringLiteral("Вид ценной бумаги"), edIssueType);
    put(QStringLiteral("Категория ценной бумаги"), edIssueCategory);
    put(QStringLiteral("Регистратор/ место хранения"), edRegistrar);
    put(QStringLiteral("Код эмитента / УК (для инв. паев) / Наименование организации, выдавшей КСУ"), edIssuer);
    put(QStringLiteral("Наименование имущественного пула"), edPoolName);
    put(QStringLiteral("Уполномоченный депозитарий"), edDepositoryCode);
    main->addWidget(edDepositoryName, row++, 1);
    put(QStringLiteral("Депозитарный код цб целой части"), edIntegerPart, &lbIntegerPart);
    put(QStringLiteral("Знаменатель"), edDenominator, &lbDenominator);
    put(QStringLiteral("Номинал"), edFaceValue);
    put(QStringLiteral("Валюта"), edFaceCurrency);
    put(QStringLiteral("Центр распространения данных"), edDc);
    main->setColumnStretch(1, 1);
    edSecurityCode->setMinimumWidth(260);
    Body()->addWidget(pnMain);

    btNext = new QPushButton(QStringLiteral("Далее >>"), pnBottom);
    btNext->setObjectName(QStringLiteral("btNext"));
    if (auto* buttons = pnBottom->layout())
        buttons->addWidget(btNext);
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    edIssueType->OnCodeChange = [this](QObject*, int) { ApplyIssueTypeRule(); };
    // The issuer edits, the integer part and the denominator require each other.
    connect(edNewIssuer, &QLineEdit::textEdited, this, [this] { RefreshChecks(); });
    edFirstIssuer->OnCodeChange = [this](QObject*, int) { RefreshChecks(); };
    edIntegerPart->OnCodeChange = [this](QObject*, int) { RefreshChecks(); };
    connect(edDenominator, &QLineEdit::editingFinished, this, [this] { RefreshChecks(); });
    edDc->OnCodeChange = [this](QObject*, int) { edStateRegi->setMaxLength(SecurityStateRegiMaxLength(edDc->Text())); };
    connect(edDenominator, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString digits = SecurityDenominatorDigits(text);
        if (digits != text)
            edDenominator->setText(digits);
    });
    FKeyFields = sSecurityKeyFields;
    Prepare();
}

TfrmDirectoryItemSecurity::~TfrmDirectoryItemSecurity() = default;

QString TfrmDirectoryItemSecurity::FieldText(const char* name) const
{
    TDataSet* row = DataSource()->DataSet();
    const TField* field = row ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

void TfrmDirectoryItemSecurity::SetField(const char* name, const QString& value)
{
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    if (row->State() == dsBrowse)
        row->Edit();
    if (TField* field = row->FindField(QString::fromLatin1(name)))
        field->SetAsString(value);
}

void TfrmDirectoryItemSecurity::ShowStep(bool firstStep)
{
    FFirstStep = firstStep;
    pnFirstStep->setVisible(firstStep);
    pnMain->setVisible(!firstStep);
    btNext->setVisible(firstStep);
    SetEnabledOk(!firstStep);
}

void TfrmDirectoryItemSecurity::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    ShowStep(DataSet && DataSet->State() == dsInsert);
    if (FFirstStep) {
        edNewIssuer->clear();
        RefreshChecks();
    }
    ApplyIssueTypeRule();
}

bool TfrmDirectoryItemSecurity::EditItem(QObject* Sender)
{
    TDataSet* row = DataSource()->DataSet();
    ShowStep(row && row->State() == dsInsert);
    return TfrmDirectoryItemBase::EditItem(Sender);
}

void TfrmDirectoryItemSecurity::ApplyIssueTypeRule()
{
    TDataSet* row = DataSource()->DataSet();
    const TSecurityIssueTypeRule rule = SecurityIssueTypeRule(edIssueType->Text().trimmed());
    const bool editing = row && (row->State() == dsEdit || row->State() == dsInsert);
    edIssueCategory->SetReadOnly(!rule.categoryEditable);
    if (!rule.categoryEditable && editing && !FieldText("issue_category").isEmpty())
        SetField("issue_category", QString());
    edStateRegi->SetReadOnly(rule.stateRegiReadOnly);
    edStateRegi->SetRequired(!rule.stateRegiReadOnly);
    edPoolName->SetReadOnly(!rule.poolNameEditable);
    edPoolName->SetRequired(rule.poolNameEditable);
    if (!rule.poolNameEditable && editing && !FieldText("pool_name").isEmpty())
        SetField("pool_name", QString());
}

bool TfrmDirectoryItemSecurity::btNextClick()
{
    const QString issuerCode = edFirstIssuer->Text();
    const QString newIssuer = edNewIssuer->text().trimmed();
    const QString warning =
        SecurityFirstStepWarning(issuerCode, newIssuer, edFirstRegistrar->Text(), edFirstStateRegi->text());
    if (!warning.isEmpty()) {
        MsgWarning(warning);
        return false;
    }
    SetField("registrator_code", edFirstRegistrar->Text());
    SetField("issuer_code", issuerCode);
    SetField("state_regi", edFirstStateRegi->text());
    if (!newIssuer.isEmpty()) {
        const QString code = FRows->AddIssuer(newIssuer);
        if (code.isEmpty())
            MsgInfo(sSecurityNewIssuerError);
        else
            SetField("issuer_code", code);
    }
    FRows->EnsureSelfDistributionCenter(FOwnCode);
    SetField("dc", QStringLiteral("SLF"));
    TDataSet* row = DataSource()->DataSet();
    TDataSetClone securities(*row);
    const int codeColumn = securities.FieldByName(QStringLiteral("SECURITY_C")).Index();
    const TBookmark current = row->GetBookmark();
    SetField("SECURITY_C", FindFreeCode(QStringLiteral("SECR"), FRandom ? FRandom : DefaultRandomSource(),
                                        [&](const QString& code) {
                                            for (int r = 0; r < securities.RecordCount(); ++r)
                                                if (securities.BookmarkAt(r) != current &&
                                                    securities.ValueAt(r, codeColumn).toString().compare(
                                                        code, Qt::CaseInsensitive) == 0)
                                                    return false;
                                            return true;
                                        }));
    SetField("kvb_dcc_bridge", QStringLiteral("N"));
    SetField("isactive", QStringLiteral("Y"));
    ShowStep(false);
    RefreshChecks();
    ApplyIssueTypeRule();
    return true;
}

void TfrmDirectoryItemSecurity::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(QStringLiteral("SECURITY_C"), QStringLiteral("Код ц.б."));
    AddRequiredCheck(QStringLiteral("issue_type"), QStringLiteral("Вид ценной бумаги"));
    AddRequiredCheck(QStringLiteral("dc"), QStringLiteral("Центр распространения данных"));
    const TSecurityCheckPlan plan =
        SecurityCheckPlan(FieldText("issue_type"), FieldText("integer_part_fi_kvb_code"), FieldText("denominator"),
                          edFirstIssuer->Text(), edNewIssuer->text());
    const QString depository = QStringLiteral("Уполномоченный депозитарий");
    if (plan.depositoryRequired) {
        AddRequiredCheck(QStringLiteral("depository_code"), depository + QStringLiteral(", код"));
        AddRequiredCheck(QStringLiteral("depository_name"), depository + QStringLiteral(", наименование"));
    } else {
        AddDisabledCheck(QStringLiteral("depository_code"));
        AddDisabledCheck(QStringLiteral("depository_name"));
    }
    if (plan.denominatorRequired)
        AddRequiredCheck(QStringLiteral("denominator"), lbDenominator->text());
    if (plan.integerPartRequired)
        AddRequiredCheck(QStringLiteral("integer_part_fi_kvb_code"), lbIntegerPart->text());
    if (FFirstStep) {
        AddEditCheck(edNewIssuer, QStringLiteral("Новый"), plan.newIssuerRequired ? ctRequired : ctDisabled);
        if (plan.existingIssuerRequired)
            AddRequiredCheck(QStringLiteral("issuer_code"), QStringLiteral("Существующий"));
    }
}

bool TfrmDirectoryItemSecurity::SyntaxCheck()
{
    bool ok = TfrmDirectoryItemBase::SyntaxCheck();
    TSecurityValues values;
    values.faceValue = FieldText("face_value");
    values.faceCurrency = FieldText("face_currency");
    values.stateRegi = FieldText("state_regi");
    values.issueType = FieldText("issue_type");
    values.poolName = FieldText("pool_name");
    if (values.stateRegi.trimmed().isEmpty() && !SecurityIssueTypeRule(values.issueType).stateRegiReadOnly) {
        OrderSyntaxChecker().AddErrorInList(
            etError, QStringLiteral("Поле «Рег. номер / № решения о формировании имущественного пула» должно быть заполнено"),
            -1, edStateRegi);
        ok = false;
    }
    for (const QString& error : SecurityValueErrors(values)) {
        QWidget* control = edStateRegi;
        if (error.contains(QStringLiteral("«Валюта» должно")))
            control = edFaceCurrency;
        else if (error.contains(QStringLiteral("«Номинал» должно")))
            control = edFaceValue;
        else if (error.contains(QStringLiteral("пула")))
            control = edPoolName;
        OrderSyntaxChecker().AddErrorInList(etError, error, -1, control);
        ok = false;
    }
    return ok;
}

QString TfrmDirectoryItemSecurity::ValidCheck()
{
    return SecurityValidCheckText(TfrmDirectoryItemBase::ValidCheck(), FieldText("SECURITY_C"),
                                  FieldText("integer_part_fi_kvb_code"), FieldText("denominator"),
                                  lbIntegerPart->text(), lbDenominator->text());
}

void TfrmDirectoryItemSecurity::CancelBatch(TDataSet* DataSet)
{
    // The issuers go first: they were written at once and must not outlive
    // the cancelled edit, whatever the dataset does.
    FRows->CancelIssuers();
    if (dynamic_cast<TKVBBatchQuery*>(DataSet))
        TfrmDirectoryItemBase::CancelBatch(DataSet);
}
