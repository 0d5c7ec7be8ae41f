/*
 * Builds and runs the window that edits one security row, with a short first step for a row being
 * inserted and a full form after it. The first step gathers the registrar, the registration number
 * and an existing or new issuer; btNextClick writes them to the row, picks a free code and turns
 * to the full form. The edits and the code share the dataset row, which FieldText reads and
 * SetField writes, and the issue type decides which edits are open, cleared or required. A new
 * issuer and the distribution centre wait in FRows until UpdateBatch writes them in one
 * transaction with the security, or CancelBatch drops them. The base class does the binding, the
 * checks and the saving, and the overrides here add to it.
 */
#include "directories/items/DirectoryItemSecurity.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DateEdits.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/UpperCaseValidator.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The caption names what the next click does: sMore stands while the extra panel is folded, sLess
// while it is open.
const QString sMore = QStringLiteral("Больше >>");
const QString sLess = QStringLiteral("Меньше <<");

} // namespace

// Lays out the distribution centre attributes in a two-column grid. The edits get their field
// names here with a null data source, so the frame holds no data of its own when it is made.
TFMQSecurityFrame::TFMQSecurityFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmq_Security"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    _dc = PageBuilder::DialogCodeEdit(this, QStringLiteral("_dc"), QStringLiteral("dc"),
                                      QStringLiteral("Центры распространения данных"),
                                      QStringLiteral("select * from distribution_centers order by distribution_center"),
                                      {{"distribution_center", "Код"}, {"name", "Наименование"}});
    // Three characters are enough for the "SLF" that btNextClick writes to this field.
    _dc->SetMaxLength(3);
    _dc->SetRequired(true);
    _security_type =
        PageBuilder::TextEdit(this, QStringLiteral("_security_type"), QStringLiteral("security_type"), 120);
    _serial_number = new TDBBCDStringEdit(this);
    _serial_number->setObjectName(QStringLiteral("_serial_number"));
    _serial_number->SetDataSource(nullptr, QStringLiteral("serial_number"));
    // Precision 5 with scale 0 describes a whole number of at most five digits: 99999 is the
    // largest, and there is no fractional part.
    _serial_number->SetPrecision(5);
    _serial_number->SetScale(0);
    _proprietary_security_code = PageBuilder::TextEdit(this, QStringLiteral("_proprietary_security_code"),
                                                       QStringLiteral("proprietary_security_code"), 16);
    _security_classification_CFI = PageBuilder::TextEdit(this, QStringLiteral("_security_classification_CFI"),
                                                         QStringLiteral("security_classification_CFI"), 6);
    _financial_instrument_type = new TDBCodeEdit(this);
    _financial_instrument_type->setObjectName(QStringLiteral("_financial_instrument_type"));
    _financial_instrument_type->SetDataSource(nullptr, QStringLiteral("financial_instrument_type"));
    _financial_instrument_type->CaptionDialog = QStringLiteral("Код вида финансового инструмента");
    SetupPartadCodeEdit(*_financial_instrument_type, nullptr, _financial_instrument_type->CaptionDialog,
                        QStringLiteral("INST"), 2, QString(), QString(), QString(), pctPartadCode, false, 4);
    PageBuilder::GridRow(*grid, QStringLiteral("Центр распространения данных"), _dc);
    PageBuilder::GridRow(*grid, QStringLiteral("Тип ценной бумаги"), _security_type);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер выпуска"), _serial_number);
    PageBuilder::GridRow(*grid, QStringLiteral("Частный идентификационный код"), _proprietary_security_code);
    PageBuilder::GridRow(*grid, QStringLiteral("Код вида ценной бумаги (CFI)"), _security_classification_CFI);
    PageBuilder::GridRow(*grid, QStringLiteral("Код вида финансового инструмента"), _financial_instrument_type);
    grid->setColumnStretch(1, 1);
    // The frame passes a change of the centre on to its owner. OnChangeDC is tested at the time of
    // the change, not here, because the owner can assign it only after this constructor has
    // returned; without an owner's handler the change is simply not reported.
    _dc->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (OnChangeDC)
            OnChangeDC(this, int(circumstances));
    };
}

TFMQSecurityFrame::~TFMQSecurityFrame() = default;

// Builds the three panels in the order they are stacked: first step, main attributes, extra
// attributes. The handlers are connected after the edits they use exist, and Prepare and
// ApplyLayout run last because the layout touches the button and panels made above.
TfrmDirectoryItemSecurity::TfrmDirectoryItemSecurity(QWidget* parent, QSqlDatabase db, TRandomSource random,
                                                     QString ownCode)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db)), FOwnCode(std::move(ownCode)), FRandom(std::move(random))
{
    setObjectName(QStringLiteral("frmDirectoryItemSecurity"));
    setWindowTitle(QStringLiteral("Код ценной бумаги"));
    // Made by a list or window that gives no connection: the thread's.
    if (!FDb.isValid() && DU)
        FDb = DU->prior();
    // Must follow the fallback above: FRows is given the connection as it stands now, and the
    // later transaction in UpdateBatch is opened on the same FDb.
    FRows = std::make_unique<TSecurityFirstStepRows>(FDb, FRandom);
    // Both queries serve two edits, one in the first step and one in the main panel, so a code
    // picked in either place comes from the same list.
    const QString registrarsSql = QStringLiteral("select * from q_registrators");
    const QString issuersSql = QStringLiteral("select * from q_issuers");

    pnFirstStep = new QGroupBox(pnBody);
    pnFirstStep->setObjectName(QStringLiteral("pnFirstStep"));
    auto* first = new QGridLayout(pnFirstStep);
    // The first-step edits name the same fields as edRegistrar, edStateRegi and edIssuer in the
    // main panel, so what is entered here belongs to the same columns of the row.
    edFirstRegistrar =
        PageBuilder::DialogCodeEdit(pnFirstStep, QStringLiteral("edFirstRegistrar"), QStringLiteral("registrator_code"),
                                    QStringLiteral("Регистраторы"), registrarsSql,
                                    {{"person_code", "Код"}, {"short_name", "Наименование"}});
    edFirstStateRegi =
        PageBuilder::TextEdit(pnFirstStep, QStringLiteral("edFirstStateRegi"), QStringLiteral("state_regi"), 35);
    auto* issuerGroup = new QGroupBox(QStringLiteral("Эмитент / УК (для инв.паев)"), pnFirstStep);
    auto* issuerLayout = new QGridLayout(issuerGroup);
    edFirstIssuer =
        PageBuilder::DialogCodeEdit(issuerGroup, QStringLiteral("edFirstIssuer"), QStringLiteral("issuer_code"),
                                    QStringLiteral("Эмитенты / УК (для инв.паев)"), issuersSql,
                                    {{"person_code", "Код"}, {"short_name", "Наименование"}});
    // A plain line edit tied to no field: the row stores an issuer code, while this is the name of
    // an issuer that has no code yet. btNextClick hands the name to FRows, and SetDataSet has to
    // clear it by hand.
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
    // Adds one captioned row to the main grid. The row number is advanced by the second addWidget,
    // so the label and its edit share a row. The optional pointer hands the label back to callers
    // that need its text later, as the checks do for the integer part and the denominator.
    auto put = [&](const QString& caption, QWidget* edit, QLabel** label = nullptr) {
        auto* l = new QLabel(caption, pnMain);
        l->setBuddy(edit);
        if (label)
            *label = l;
        main->addWidget(l, row, 0);
        main->addWidget(edit, row++, 1);
    };
    edSecurityCode = PageBuilder::TextEdit(pnMain, QStringLiteral("edSecurityCode"), QStringLiteral("SECURITY_C"), 12);
    edShortName = PageBuilder::TextEdit(pnMain, QStringLiteral("edShortName"), QStringLiteral("SHORT_NAME"), 35);
    // The two stored values stand in the opposite order to those of cbBridge below: the caption
    // says "withdrawn from service" while the field says "is active", so a ticked box has to mean
    // N. Swapping them would invert the state of the security.
    cbIsActive = PageBuilder::CheckBox(pnMain, QStringLiteral("cbIsActive"), QStringLiteral("Снята с обслуживания"),
                                       QStringLiteral("isactive"), QStringLiteral("N"), QStringLiteral("Y"));
    edStateRegi = PageBuilder::TextEdit(pnMain, QStringLiteral("edStateRegi"), QStringLiteral("state_regi"), 35);
    cbBridge = PageBuilder::CheckBox(pnMain, QStringLiteral("cbBridge"), QStringLiteral("Мост КВБ-ДКК"),
                                     QStringLiteral("kvb_dcc_bridge"), QStringLiteral("Y"), QStringLiteral("N"));
    // The issue types are limited to one schema type and one dictionary version, while the
    // category lookup below reads a view with no version condition. A move to another dictionary
    // version means changing this text.
    edIssueType = PageBuilder::DialogCodeEdit(
        pnMain, QStringLiteral("edIssueType"), QStringLiteral("issue_type"), QStringLiteral("Вид ценной бумаги"),
        QStringLiteral("select partad_code as field_value, display_value\r\nfrom v_partad_dicts_version\r\n"
                       "where partad_dict_id = 'SCLS' and schema_type = 'PARTAD' and version = "
                       "'FCDR_13_01'"),
        {{"field_value", "Код"}, {"display_value", "Наименование"}});
    edIssueCategory =
        PageBuilder::DialogCodeEdit(pnMain, QStringLiteral("edIssueCategory"), QStringLiteral("issue_category"),
                                    QStringLiteral("Категория ценной бумаги"),
                                    QStringLiteral("select * from v_partad_dicts where partad_dict_id = 'SCAT'"),
                                    {{"partad_code", "Код"}, {"display_value", "Наименование"}});
    edRegistrar = PageBuilder::DialogCodeEdit(pnMain, QStringLiteral("edRegistrar"), QStringLiteral("registrator_code"),
                                              QStringLiteral("Регистраторы"), registrarsSql,
                                              {{"person_code", "Код"}, {"short_name", "Наименование"}});
    edIssuer = PageBuilder::DialogCodeEdit(pnMain, QStringLiteral("edIssuer"), QStringLiteral("issuer_code"),
                                           QStringLiteral("Эмитенты / УК (для инв.паев)"), issuersSql,
                                           {{"person_code", "Код"}, {"short_name", "Наименование"}});
    edPoolName = PageBuilder::TextEdit(pnMain, QStringLiteral("edPoolName"), QStringLiteral("pool_name"), 254);
    edDepositoryCode =
        PageBuilder::TextEdit(pnMain, QStringLiteral("edDepositoryCode"), QStringLiteral("depository_code"), 12);
    edDepositoryName =
        PageBuilder::TextEdit(pnMain, QStringLiteral("edDepositoryName"), QStringLiteral("depository_name"), 254);
    // Offers just the securities that have no integer part of their own, whether null or an empty
    // string. A security that already refers to another one as its integer part is therefore not
    // in the list, which keeps the picked references one level deep.
    edIntegerPart =
        PageBuilder::DialogCodeEdit(pnMain, QStringLiteral("edIntegerPart"), QStringLiteral("integer_part_fi_kvb_code"),
                                    QStringLiteral("Ценные бумаги"),
                                    QStringLiteral(
                                        "select security_c, short_name from securities where (integer_part_fi_kvb_code "
                                        "is null or (integer_part_fi_kvb_code = ''))"),
                                    {{"security_c", "Код"}, {"short_name", "Наименование"}});
    edDenominator = PageBuilder::TextEdit(pnMain, QStringLiteral("edDenominator"), QStringLiteral("denominator"), 18);
    edFaceValue = PageBuilder::TextEdit(pnMain, QStringLiteral("edFaceValue"), QStringLiteral("face_value"), 23);
    edFaceCurrency =
        PageBuilder::DialogCodeEdit(pnMain, QStringLiteral("edFaceCurrency"), QStringLiteral("face_currency"),
                                    QStringLiteral("Код валюты"), QStringLiteral("select * from currencies"),
                                    {{"currency_c", "Код"}, {"name", "Наименование"}});
    edStateRegDate = new TkvbDBDateEdit(pnMain);
    edStateRegDate->setObjectName(QStringLiteral("edStateRegDate"));
    edStateRegDate->SetDataSource(nullptr, QStringLiteral("state_reg_date"));
    // Groups no longer in use are left out of the list by the in_use condition, so they are not
    // offered for new choices.
    edSecType07 = PageBuilder::DialogCodeEdit(
        pnMain, QStringLiteral("edSecType07"), QStringLiteral("sec_type_07"), QStringLiteral("Группы ценных бумаг"),
        QStringLiteral("select * from security_type_07 where in_use = 'Y' order by issue_type"),
        {{"issue_type", "Код"}, {"issue_name", "Наименование"}});
    edSecType07->SetMaxLength(2);
    edRegulationNum =
        PageBuilder::TextEdit(pnMain, QStringLiteral("edRegulationNum"), QStringLiteral("regulation_num"), 35);
    edPifName = PageBuilder::TextEdit(pnMain, QStringLiteral("edPifName"), QStringLiteral("pif_name"), 255);
    cbTypeNd = new TDBComboBox(pnMain);
    cbTypeNd->setObjectName(QStringLiteral("cbTypeNd"));
    cbTypeNd->addItems({QString(), QStringLiteral("НД"), QStringLiteral("КВБД")});
    // Values runs parallel to the items added above, and both hold the same three strings. A new
    // kind has to be added to both lists at the same position. The leading empty entry stands for
    // no type.
    cbTypeNd->Values = QStringList{QString(), QStringLiteral("НД"), QStringLiteral("КВБД")};
    cbTypeNd->SetDataSource(nullptr, QStringLiteral("type_nd"));
    edDateBeginNd = new TkvbDBDateEdit(pnMain);
    edDateBeginNd->setObjectName(QStringLiteral("edDateBeginNd"));
    edDateBeginNd->SetDataSource(nullptr, QStringLiteral("date_begin_nd"));
    put(QStringLiteral("Код ц.б."), edSecurityCode);
    put(QStringLiteral("Краткое наименование/Индивидуальное обозначение ИСУ"), edShortName);
    // The two check boxes share one grid row and carry their own captions, so they bypass put; the
    // row number moves on with the second one.
    main->addWidget(cbIsActive, row, 0);
    main->addWidget(cbBridge, row++, 1);
    put(QStringLiteral("Рег. номер / № решения о формировании имущественного пула"), edStateRegi);
    put(QStringLiteral("Дата регистрации"), edStateRegDate);
    put(QStringLiteral("Вид ценной бумаги"), edIssueType);
    put(QStringLiteral("Категория ценной бумаги"), edIssueCategory);
    put(QStringLiteral("Регистратор/ место хранения"), edRegistrar);
    put(QStringLiteral("Группа ценных бумаг"), edSecType07);
    put(QStringLiteral("Рег. номер правил (ПИФ)/правил ДУ с ипотечным покрытием"), edRegulationNum);
    put(QStringLiteral("Код эмитента / УК (для инв. паев) / Наименование организации, выдавшей КСУ"), edIssuer);
    put(QStringLiteral("Название ПИФ \r\n(для инв.паев)"), edPifName);
    put(QStringLiteral("Наименование имущественного пула"), edPoolName);
    put(QStringLiteral("Уполномоченный депозитарий"), edDepositoryCode);
    // The depository's name sits under its code without a label, the caption of the row above
    // covering both edits.
    main->addWidget(edDepositoryName, row++, 1);
    // The label is kept because SetChecks and ValidCheck use its text in their messages, so the
    // caption on the form and in the message cannot drift apart.
    put(QStringLiteral("Депозитарный код цб целой части"), edIntegerPart, &lbIntegerPart);
    put(QStringLiteral("Знаменатель"), edDenominator, &lbDenominator);
    put(QStringLiteral("Номинал"), edFaceValue);
    put(QStringLiteral("Валюта"), edFaceCurrency);
    put(QStringLiteral("Тип НД"), cbTypeNd);
    put(QStringLiteral("Дата вступления в силу типа НД"), edDateBeginNd);
    btMore = new QPushButton(sMore, pnMain);
    btMore->setObjectName(QStringLiteral("btMore"));
    btMore->setProperty("tag", 0);
    main->addWidget(btMore, row++, 1, Qt::AlignRight);
    main->setColumnStretch(1, 1);
    edSecurityCode->setMinimumWidth(260);
    edSecurityCode->setValidator(new TUpperCaseValidator(edSecurityCode));
    Body()->addWidget(pnMain);

    // The rarely used attributes, folded in until asked for.
    pnExtra = new QWidget(pnBody);
    pnExtra->setObjectName(QStringLiteral("pnExtra"));
    auto* extra = new QVBoxLayout(pnExtra);
    _fmq_Security = new TFMQSecurityFrame(pnExtra);
    extra->addWidget(_fmq_Security);
    // A shortcut to the frame's own edit, not a second control: the frame makes it, and the length
    // rule for the registration number reads it through this pointer.
    edDc = _fmq_Security->_dc;
    auto* codes = new QGroupBox(pnExtra);
    codes->setObjectName(QStringLiteral("pnCodes"));
    auto* codesGrid = new QGridLayout(codes);
    edIsin = PageBuilder::TextEdit(codes, QStringLiteral("edIsin"), QStringLiteral("isin_code"), 12);
    edBrask = PageBuilder::TextEdit(codes, QStringLiteral("edBrask"), QStringLiteral("brask_code"), 12);
    edDcc = PageBuilder::TextEdit(codes, QStringLiteral("edDcc"), QStringLiteral("dcc_code"), 12);
    edRts = PageBuilder::TextEdit(codes, QStringLiteral("edRts"), QStringLiteral("rts_code"), 35);
    // The four market codes get the same validator and the same row layout, so another code needs
    // just its edit above and one more pair here. Their different maximum lengths are set where
    // the edits are made.
    for (const auto& [caption, edit] : {std::pair{QStringLiteral("Код ISIN"), edIsin},
                                       std::pair{QStringLiteral("Код БРАСК"), edBrask},
                                       std::pair{QStringLiteral("Код ДКК "), edDcc},
                                       std::pair{QStringLiteral("Код РТС"), edRts}}) {
        edit->setValidator(new TUpperCaseValidator(edit));
        PageBuilder::GridRow(*codesGrid, caption, edit);
    }
    codesGrid->setColumnStretch(1, 1);
    extra->addWidget(codes);
    Body()->addWidget(pnExtra);
    connect(btMore, &QPushButton::clicked, this, [this] { btMoreClick(); });

    // The button joins the base class's bottom panel when that panel has a layout. ShowStep
    // decides whether it is seen.
    btNext = new QPushButton(QStringLiteral("Далее >>"), pnBottom);
    btNext->setObjectName(QStringLiteral("btNext"));
    if (auto* buttons = pnBottom->layout())
        buttons->addWidget(btNext);
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    // The issue type governs other edits, so a change is applied at once instead of waiting for
    // the save.
    edIssueType->OnCodeChange = [this](QObject*, int) { ApplyIssueTypeRule(); };
    // The issuer edits, the integer part and the denominator require each other.
    connect(edNewIssuer, &QLineEdit::textEdited, this, [this] { RefreshChecks(); });
    edFirstIssuer->OnCodeChange = [this](QObject*, int) { RefreshChecks(); };
    edIntegerPart->OnCodeChange = [this](QObject*, int) { RefreshChecks(); };
    connect(edDenominator, &QLineEdit::editingFinished, this, [this] { RefreshChecks(); });
    // How long a registration number may be depends on the distribution centre, so the limit is
    // set again whenever the frame reports a new one.
    _fmq_Security->OnChangeDC = [this](QObject*, int) {
        edStateRegi->setMaxLength(SecurityStateRegiMaxLength(edDc->Text()));
    };
    // textEdited comes from the user's typing and not from setText, so the correction below does
    // not call this handler again. The text is replaced only if filtering changed it, because
    // setText would otherwise send the cursor to the end after each keystroke in the middle.
    connect(edDenominator, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString digits = SecurityDenominatorDigits(text);
        if (digits != text)
            edDenominator->setText(digits);
    });
    FKeyFields = sSecurityKeyFields;
    Prepare();
    ApplyLayout();
}

TfrmDirectoryItemSecurity::~TfrmDirectoryItemSecurity() = default;

// Reads the bound row, not the edit on the form. With no row or no such field the result is an
// empty string, so callers cannot tell a missing field from an empty one.
QString TfrmDirectoryItemSecurity::FieldText(const char* name) const
{
    TDataSet* row = DataSource()->DataSet();
    const TField* field = row ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

// Writes one field of the bound row and does nothing without a row. An unknown field name is
// passed over silently, so a misspelt name shows up as a value that never arrives.
void TfrmDirectoryItemSecurity::SetField(const char* name, const QString& value)
{
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    // A row that is just being browsed has to enter edit state before a field is set. A row in
    // insert state is left as it is and stays a new one.
    if (row->State() == dsBrowse)
        row->Edit();
    if (TField* field = row->FindField(QString::fromLatin1(name)))
        field->SetAsString(value);
}

// Switches between the two faces of the form. OK is disabled during the first step, so a new
// security cannot be confirmed before btNextClick has filled in its code and defaults.
void TfrmDirectoryItemSecurity::ShowStep(bool firstStep)
{
    // Set before ApplyLayout is called, which reads it to keep the extra panel hidden during the
    // first step.
    FFirstStep = firstStep;
    pnFirstStep->setVisible(firstStep);
    pnMain->setVisible(!firstStep);
    btNext->setVisible(firstStep);
    SetEnabledOk(!firstStep);
    // A new security begins with the extra attributes folded, even if they were open for the one
    // before. Leaving the first step does not touch the flag.
    if (firstStep)
        FMoreShown = false;
    ApplyLayout();
}

void TfrmDirectoryItemSecurity::btMoreClick()
{
    FMoreShown = !FMoreShown;
    ApplyLayout();
}

// Brings the button, the extra panel and the window's height in line with FMoreShown and
// FFirstStep. It can be called repeatedly: it computes everything from the two flags and keeps the
// current width.
void TfrmDirectoryItemSecurity::ApplyLayout()
{
    btMore->setProperty("tag", FMoreShown ? 1 : 0);
    btMore->setText(FMoreShown ? sLess : sMore);
    pnExtra->setVisible(FMoreShown && !FFirstStep);
    // The form takes the height of what it shows now.
    for (QLayout* layout : findChildren<QLayout*>())
        layout->invalidate();
    if (layout())
        layout()->invalidate();
    // Lifts an earlier minimum height that would stop the window from shrinking when the extra
    // panel is folded.
    setMinimumHeight(0);
    resize(width(), sizeHint().height());
    // A form that would reach the screen's bottom edge is centred vertically.
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // For an available area with top 0 and height 1040, bottom() is 1039 and the limit 1009. A
        // frame 900 high that ends at 1020 is past it and moves to y = (1040 - 900) / 2 = 70, with
        // x unchanged. A hidden window is skipped, as its frame is not yet settled.
        if (isVisible() && frameGeometry().bottom() > available.bottom() - 30)
            move(x(), available.top() + (available.height() - frameGeometry().height()) / 2);
    }
    MarkEdits();
}

// The base binds the row first, since the steps after it read that row through DataSource. A row
// in insert state opens on the first step, another row or none on the main panel.
void TfrmDirectoryItemSecurity::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    ShowStep(DataSet && DataSet->State() == dsInsert);
    if (FFirstStep) {
        // No field stands behind this edit, so the name typed for an earlier security would
        // otherwise remain and be added as an issuer again.
        edNewIssuer->clear();
        RefreshChecks();
    }
    ApplyIssueTypeRule();
}

// The step is chosen again just before editing, because the row may have changed state since it
// was bound.
bool TfrmDirectoryItemSecurity::EditItem(QObject* Sender)
{
    TDataSet* row = DataSource()->DataSet();
    ShowStep(row && row->State() == dsInsert);
    return TfrmDirectoryItemBase::EditItem(Sender);
}

// Opens, locks and clears edits according to the issue type shown. The same rule function is used
// in SetChecks, so an edit locked here is not demanded there.
void TfrmDirectoryItemSecurity::ApplyIssueTypeRule()
{
    TDataSet* row = DataSource()->DataSet();
    const TSecurityIssueTypeRule rule = SecurityIssueTypeRule(edIssueType->Text().trimmed());
    // Clearing is confined to a row already being edited or inserted. SetField would turn a
    // browsed row into an edited one, and merely looking at a security would then change it.
    const bool editing = row && (row->State() == dsEdit || row->State() == dsInsert);
    edIssueCategory->SetReadOnly(!rule.categoryEditable);
    if (!rule.categoryEditable && editing && !FieldText("issue_category").isEmpty())
        SetField("issue_category", QString());
    // Locking the registration number also lifts the requirement, since the user could not fill it
    // in. Its value stays, unlike the category and the pool name, which are emptied when the type
    // does not allow them.
    edStateRegi->SetReadOnly(rule.stateRegiReadOnly);
    edStateRegi->SetRequired(!rule.stateRegiReadOnly);
    edPoolName->SetReadOnly(!rule.poolNameEditable);
    // The pool name has no optional state: where the type lets it be entered, it must be filled.
    edPoolName->SetRequired(rule.poolNameEditable);
    if (!rule.poolNameEditable && editing && !FieldText("pool_name").isEmpty())
        SetField("pool_name", QString());
    if (row)
        RefreshChecks();
}

// Checks the first step, moves its values into the row and opens the main panel. It returns false
// with the row untouched when there is a warning, and true once the step is done, even if the new
// issuer could not be added.
bool TfrmDirectoryItemSecurity::btNextClick()
{
    const QString issuerCode = edFirstIssuer->Text();
    const QString newIssuer = edNewIssuer->text().trimmed();
    const QString warning =
        SecurityFirstStepWarning(issuerCode, newIssuer, edFirstRegistrar->Text(), edFirstStateRegi->text());
    if (!warning.isEmpty()) {
        // The edit the warning is about takes the focus.
        QWidget* offending = edFirstStateRegi;
        // The order of the tests decides the focus. With neither an issuer nor a registrar it goes
        // to the issuer; with an issuer but no registrar, to the registrar; otherwise it stays on
        // the registration number.
        if (issuerCode.trimmed().isEmpty() && newIssuer.isEmpty())
            offending = edFirstIssuer;
        else if (edFirstRegistrar->Text().isEmpty())
            offending = edFirstRegistrar;
        MsgWarning(warning);
        offending->setFocus(Qt::OtherFocusReason);
        MarkEdits();
        return false;
    }
    SetField("registrator_code", edFirstRegistrar->Text());
    SetField("issuer_code", issuerCode);
    SetField("state_regi", edFirstStateRegi->text());
    // A new issuer takes precedence over the chosen one, whose code was written just above. If no
    // code comes back, the user is told and the row keeps that earlier value, possibly empty,
    // while the step goes on.
    if (!newIssuer.isEmpty()) {
        const QString code = FRows->AddIssuer(newIssuer);
        if (code.isEmpty())
            MsgInfo(sSecurityNewIssuerError);
        else
            SetField("issuer_code", code);
    }
    // The centre the row refers to has to exist, so it is arranged before its code is put in the
    // field. Like the new issuer, it is held in FRows until the save.
    FRows->EnsureSelfDistributionCenter(FOwnCode);
    SetField("dc", QStringLiteral("SLF"));
    TDataSet* row = DataSource()->DataSet();
    // The other rows are read through a clone, so the search for a free code does not move the row
    // being filled.
    TDataSetClone securities(*row);
    const int codeColumn = securities.FieldByName(QStringLiteral("SECURITY_C")).Index();
    const TBookmark current = row->GetBookmark();
    // Tries codes beginning with SECR until the predicate accepts one. Case is ignored, so another
    // row holding "secr1" rules out "SECR1". The row's own bookmark is skipped, or its present
    // code would count as taken. The search covers the rows of this dataset, not the whole table.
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
    // Comes before the refresh because SetChecks asks FFirstStep whether to add the issuer checks,
    // which no longer apply once the main panel is shown.
    ShowStep(false);
    RefreshChecks();
    ApplyIssueTypeRule();
    return true;
}

// Adds the checks that depend on the row's current values, so it has to run again when one of
// those values changes. That is why the handlers in the constructor call RefreshChecks. Without a
// dataset the base checks are all there is.
void TfrmDirectoryItemSecurity::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(QStringLiteral("SECURITY_C"), QStringLiteral("Код ц.б."));
    const TSecurityIssueTypeRule rule = SecurityIssueTypeRule(edIssueType->Text().trimmed());
    if (!rule.stateRegiReadOnly)
        AddRequiredCheck(QStringLiteral("state_regi"),
                         QStringLiteral("Рег. номер / № решения о формировании имущественного пула"));
    if (rule.poolNameEditable)
        AddRequiredCheck(QStringLiteral("pool_name"), QStringLiteral("Наименование имущественного пула"));
    AddRequiredCheck(QStringLiteral("issue_type"), QStringLiteral("Вид ценной бумаги"));
    AddRequiredCheck(QStringLiteral("registrator_code"), QStringLiteral("Регистратор/ место хранения"));
    AddRequiredCheck(QStringLiteral("dc"), QStringLiteral("Центр распространения данных"));
    // The plan weighs the values that depend on each other. The issue type, integer part and
    // denominator come from the row, but the two issuers come from their edits, as the new one has
    // no field.
    const TSecurityCheckPlan plan =
        SecurityCheckPlan(FieldText("issue_type"), FieldText("integer_part_fi_kvb_code"), FieldText("denominator"),
                          edFirstIssuer->Text(), edNewIssuer->text());
    const QString depository = QStringLiteral("Уполномоченный депозитарий");
    if (plan.depositoryRequired) {
        AddRequiredCheck(QStringLiteral("depository_code"), depository + QStringLiteral(", код"));
        AddRequiredCheck(QStringLiteral("depository_name"), depository + QStringLiteral(", наименование"));
    } else {
        // The two depository checks are set to disabled, not just left out, when the plan does not
        // ask for the depository.
        AddDisabledCheck(QStringLiteral("depository_code"));
        AddDisabledCheck(QStringLiteral("depository_name"));
    }
    if (plan.denominatorRequired)
        AddRequiredCheck(QStringLiteral("denominator"), lbDenominator->text());
    if (plan.integerPartRequired)
        AddRequiredCheck(QStringLiteral("integer_part_fi_kvb_code"), lbIntegerPart->text());
    // The issuer edits belong to the first step and are hidden later, so their checks are added
    // during that step alone.
    if (FFirstStep) {
        AddEditCheck(edNewIssuer, QStringLiteral("Новый"), plan.newIssuerRequired ? ctRequired : ctDisabled);
        if (plan.existingIssuerRequired)
            AddRequiredCheck(QStringLiteral("issuer_code"), QStringLiteral("Существующий"));
    }
}

// Gathers the errors instead of stopping at the first, so the user sees them together. The result
// is true when neither the base nor the checks here found one.
bool TfrmDirectoryItemSecurity::SyntaxCheck()
{
    bool ok = TfrmDirectoryItemBase::SyntaxCheck();
    TSecurityValues values;
    values.faceValue = FieldText("face_value");
    values.faceCurrency = FieldText("face_currency");
    values.stateRegi = FieldText("state_regi");
    values.issueType = FieldText("issue_type");
    values.poolName = FieldText("pool_name");
    // The call stands to the left of && so that it runs even when the base has already failed; the
    // other way round its error would not be reported.
    ok = CheckRequiredControl(edStateRegi, QString()) && ok;
    for (const QString& error : SecurityValueErrors(values)) {
        // The control is found by words in the error's text, so rewording a message in
        // SecurityValueErrors can send its error to the wrong edit. A message that matches none of
        // the words is tied to the registration number.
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

// Passes the base's text on with the code and the two linked values, so that one function decides
// on the final message.
QString TfrmDirectoryItemSecurity::ValidCheck()
{
    return SecurityValidCheckText(TfrmDirectoryItemBase::ValidCheck(), FieldText("SECURITY_C"),
                                  FieldText("integer_part_fi_kvb_code"), FieldText("denominator"),
                                  lbIntegerPart->text(), lbDenominator->text());
}

// The pending issuer and centre are dropped whatever the dataset is, while the base cancels only a
// batch query.
void TfrmDirectoryItemSecurity::CancelBatch(TDataSet* DataSet)
{
    // The issuer and the centre kept by the first step are not written.
    FRows->CancelIssuers();
    if (dynamic_cast<TKVBBatchQuery*>(DataSet))
        TfrmDirectoryItemBase::CancelBatch(DataSet);
}

// Saves the security together with what the first step left pending. With nothing pending the base
// does the whole work and no transaction is opened here.
void TfrmDirectoryItemSecurity::UpdateBatch(TDataSet* DataSet)
{
    if (!FRows->Pending()) {
        TfrmDirectoryItemBase::UpdateBatch(DataSet);
        return;
    }
    // Read before Write, which may settle on a different code. If just the centre is pending the
    // list is empty, and value(0) then gives an empty string instead of failing.
    const QString proposed = FRows->InsertedIssuers().value(0);
    TBatchTransaction transaction(FDb);
    const QString issuer = FRows->Write();
    // Another workstation may have taken the proposed code meanwhile; the
    // security follows its issuer unless the user chose another one.
    if (!issuer.isEmpty() && issuer != proposed && FieldText("issuer_code") == proposed)
        SetField("issuer_code", issuer);
    TfrmDirectoryItemBase::UpdateBatch(DataSet);
    // The pending rows are forgotten only after the commit. An exception from Write or from the
    // base's save skips both this line and the next.
    transaction.Commit();
    FRows->CancelIssuers();
}

// The layout is worked out again on showing, because the calls made while the window was hidden
// skipped the test against the screen's edge.
void TfrmDirectoryItemSecurity::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    ApplyLayout();
}

// A new issuer waiting in FRows counts as a change although the security's dataset knows nothing
// of it. A waiting distribution centre is not asked about here.
bool TfrmDirectoryItemSecurity::IsDataChanged()
{
    return TfrmDirectoryItemBase::IsDataChanged() || !FRows->InsertedIssuers().isEmpty();
}
