/*
 * Runs the modal dialog that opens a depo account section and ties a questionnaire to it: none, a
 * new one, or a reference to an existing one. EditSectionInDialog snapshots the two rows it is
 * given, binds them to the form, and after exec either posts them or undoes the dialog's work.
 * Inside the form, FAnketID carries the questionnaire's id (0 for none) between SetSection, the
 * questionnaire button and OK. SetRow posts at once, so a cancel has to write old values back.
 * Subclasses supply the section control through SectionBound, FixChanges and CheckSection.
 */
#include "editing/window/AddSection.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/RecordUtils.h"
#include "core/data/SqlDialect.h"
#include "core/text/StrUtils.h"
#include "coreui/ZeltStartup.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/AnketRules.h"
#include "editing/window/OrderAnketBaseView.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These codes are stored in the section row's "change" field and are also the item values of
// rgAction, so the bound group needs no conversion.
const QString kWithout = QStringLiteral("0");
const QString kNew = QStringLiteral("1");
const QString kExisting = QStringLiteral("2");
// Kind letters as kept in f_or_p; EditSectionInDialog shows any other letter as no choice.
const QString kLegal_AddSection = QStringLiteral("J");
const QString kIndividual_AddSection = QStringLiteral("I");

const QString kSectionField = QStringLiteral("section_co");
constexpr int kSectionLength_AddSection = 17;
// The base constructor leaves grid row 1 free, between the account in row 0 and the questionnaire
// code in row 2, for AddRow to fill.
constexpr int kSectionRow = 1;

// Runs a handler of the dialog; what it raises is reported as the
// application reports what nobody caught, and the dialog stays.
template <class Action>
bool Guarded_AddSection(const Action& action)
{
    // Qt does not support exceptions leaving a slot, so they end here. A failure counts as false,
    // which makes done keep the dialog open.
    try {
        return action();
    } catch (const std::exception& e) {
        ReportException(e);
        return false;
    }
}

bool Editing_AddSection(const TDataSet& dataSet)
{
    // Both states hold unposted values, so callers ask this before Edit and before Post.
    return dataSet.State() == dsEdit || dataSet.State() == dsInsert;
}

QString Text_AddSection(const TDataSet& dataSet, const QString& name)
{
    // A missing column reads the same as an empty one.
    const TField* field = dataSet.FindField(name);
    return field ? field->AsString() : QString();
}

// The highest anket_id among the page's questionnaires (0 for none).
int HighestAnketId(const TDataSet& ankets)
{
    const TField* id = ankets.FindField(QStringLiteral("anket_id"));
    int highest = 0;
    // Rows are read by index, without moving to them. Ids 1, 2 and 4 give 4; a missing anket_id
    // column gives 0, as no rows do.
    for (int row = 0; id && row < ankets.RecordCount(); ++row)
        highest = std::max(highest, ankets.ValueAt(row, id->Index()).toInt());
    return highest;
}

} // namespace

TAddSectionBaseForm::TAddSectionBaseForm(QWidget* parent)
    : TAbstract_Form(parent)
{
    setObjectName(QStringLiteral("AddSectionForm"));
    setWindowTitle(QStringLiteral("Открытие раздела"));
    auto* outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(1, 1);
    outer->addLayout(m_grid);

    ceDepoAccCode = new QLineEdit(this);
    ceDepoAccCode->setObjectName(QStringLiteral("ceDepoAccCode"));
    ceDepoAccCode->setMaxLength(12);
    ceDepoAccCode->setEnabled(false);
    m_grid->addWidget(new QLabel(QStringLiteral("Номер счета депо"), this), 0, 0);
    m_grid->addWidget(ceDepoAccCode, 0, 1);

    edPersonCod = new TCodeEdit(this);
    edPersonCod->setObjectName(QStringLiteral("edPersonCod"));
    edPersonCod->SetSQL({QStringLiteral("select person_code, short_name"), QStringLiteral("from q_clients")});
    edPersonCod->CaptionDialog = QStringLiteral("Клиенты и инвесторы");
    edPersonCod->Columns.FillUp();
    edPersonCod->SetCaptionCode(QStringLiteral("Код клиента "));
    edPersonCod->SetCaptionName(QStringLiteral("Наименование"));
    edPersonCod->SetMaxLength(12);
    m_grid->addWidget(new QLabel(QStringLiteral("Код анкеты"), this), 2, 0);
    m_grid->addWidget(edPersonCod, 2, 1);

    auto* groups = new QHBoxLayout;
    rgAnketType = new TDBRadioGroup(this);
    rgAnketType->setObjectName(QStringLiteral("rgAnketType"));
    rgAnketType->setTitle(QStringLiteral("  Тип анкеты  "));
    rgAnketType->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                          {kLegal_AddSection, kIndividual_AddSection});
    rgAction = new TDBRadioGroup(this);
    rgAction->setObjectName(QStringLiteral("rgAction"));
    rgAction->setTitle(QStringLiteral("  Анкета  "));
    rgAction->SetItems({QStringLiteral("Без анкеты"), QStringLiteral("Новая"), QStringLiteral("Существующая")},
                       {kWithout, kNew, kExisting});
    groups->addWidget(rgAction);
    groups->addWidget(rgAnketType);
    outer->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    btnAnketa = new QPushButton(QStringLiteral("Анкета >>"), this);
    btnAnketa->setObjectName(QStringLiteral("btnAnketa"));
    btnAnketa->setEnabled(false);
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btnAnketa);
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    outer->addLayout(buttons);

    // OK does not close the dialog by itself: done may refuse and leave it open.
    connect(btOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(btnAnketa, &QPushButton::clicked, this, [this] {
        Guarded_AddSection([this] {
            btnAnketaClick();
            return true;
        });
    });
    // findChildren returns only the buttons that exist now, so this must follow the SetItems
    // calls. A button checked by code does not emit clicked, so EditSectionInDialog calls
    // rgActionChange itself.
    for (TDBRadioGroup* group : {rgAction, rgAnketType})
        for (QAbstractButton* button : group->findChildren<QAbstractButton*>())
            connect(button, &QAbstractButton::clicked, this, [this] { rgActionChange(); });
    connect(edPersonCod->Edit(), &QLineEdit::textChanged, this, [this] { rgActionChange(); });
}

TAddSectionBaseForm::~TAddSectionBaseForm() = default;

// Subclass constructors call this to place their section control, which the base does not create.
void TAddSectionBaseForm::AddRow(const QString& caption, QWidget* control)
{
    m_grid->addWidget(new QLabel(caption, this), kSectionRow, 0);
    m_grid->addWidget(control, kSectionRow, 1);
}

QString TAddSectionBaseForm::Action() const
{
    return rgAction->Value();
}

QString TAddSectionBaseForm::Code() const
{
    return edPersonCod->Text();
}

// The dataset pointers are stored before SectionBound runs, because its overrides bind their
// control to FSectionDataSet. The form only borrows the datasets and the view, so they must stay
// alive while it is in use.
void TAddSectionBaseForm::SetSection(TfrmOrderAnketBaseView* orderView, TDataSet* sectionDataSet,
                                     TDataSet* fullInfoDataSet, const QString& depoAccount)
{
    FOrderView = orderView;
    FSectionDataSet = sectionDataSet;
    FFullInfoDataSet = fullInfoDataSet;
    ceDepoAccCode->setText(depoAccount);
    SectionBound(depoAccount);
    const TField* anketId = sectionDataSet->FindField(QStringLiteral("anket_id"));
    // A missing or null id becomes 0, so a section without a questionnaire needs no separate flag.
    FAnketID = anketId && !anketId->IsNull() ? anketId->AsInteger() : 0;
    rgAction->SetDataSource(sectionDataSet, QStringLiteral("change"));
}

void TAddSectionBaseForm::SetRdOnly(bool readOnly)
{
    FReadOnly = readOnly;
    SetControlsState();
}

void TAddSectionBaseForm::SetActionEnabled(bool enabled)
{
    FActionEnabled = enabled;
    // A value already chosen stays for now; if the group is disabled, the next SetControlsState
    // blanks it.
    rgAction->setEnabled(FActionEnabled && !FReadOnly);
}

void TAddSectionBaseForm::SetControlsState()
{
    rgAnketType->setEnabled(!FReadOnly);
    edPersonCod->SetReadOnly(FReadOnly);
    const bool actionEnabled = !FReadOnly && FActionEnabled;
    rgAction->setEnabled(actionEnabled);
    if (!actionEnabled)
        rgAction->SetValue(QString());
}

// Derives the state of the code, kind and button from the chosen action. In an editable dialog,
// "1" opens the code and the kind, "2" opens only the code and clears the kind, and "0" or no
// choice closes and clears both.
void TAddSectionBaseForm::rgActionChange()
{
    const QString action = Action();
    const bool withCode = action == kNew || action == kExisting;
    if (withCode) {
        edPersonCod->setEnabled(true);
        SetFieldBackground(*edPersonCod->Edit(), RequiredFieldColour());
    } else {
        edPersonCod->setEnabled(false);
        SetFieldBackground(*edPersonCod->Edit(), ReadOnlyFieldColour(*edPersonCod->Edit()));
        // Clearing the text can fire textChanged and enter this method again; the test for empty
        // text ends that second round.
        if (!edPersonCod->Text().isEmpty())
            edPersonCod->SetText(QString());
    }
    const bool typeEnabled = action == kNew && !FReadOnly;
    rgAnketType->setEnabled(typeEnabled);
    // A new questionnaire starts as a legal entity, so only the code is still needed to enable the
    // button.
    if (typeEnabled && rgAnketType->Value().isEmpty())
        rgAnketType->SetValue(kLegal_AddSection);
    if (!typeEnabled)
        rgAnketType->SetValue(QString());
    // Evaluated last because the lines above may change both the code and the kind. A read-only
    // dialog has just had its kind cleared, so the button stays disabled there.
    btnAnketa->setEnabled(action == kNew && !Code().isEmpty() && !rgAnketType->Value().isEmpty());
}

bool TAddSectionBaseForm::LocateAnket(int anketId) const
{
    // The questionnaire is sought by document and id together, with the document taken from the
    // section row. Success also makes it the current row, which the callers' reads, edits and
    // deletes depend on.
    TKVBBatchQuery& ankets = FOrderView->dsAnkets();
    const QVariant docId = FSectionDataSet->FieldByName(QStringLiteral("doc_id")).Value();
    return ankets.Locate(QStringLiteral("doc_id;anket_id"), QVariantList{docId, anketId});
}

void TAddSectionBaseForm::SetRow(TDataSet& dataSet, const QVariantList& namesAndValues)
{
    if (!Editing_AddSection(dataSet))
        dataSet.Edit();
    // The list alternates names and values: six entries set three fields, at i = 0, 2 and 4. A
    // last name without a value is ignored.
    for (int i = 0; i + 1 < namesAndValues.size(); i += 2) {
        TField& field = dataSet.FieldByName(namesAndValues.at(i).toString());
        const QVariant& value = namesAndValues.at(i + 1);
        // A null value clears the field; ApplyAnketChoice uses this to empty the questionnaire
        // columns.
        if (!value.isValid() || value.isNull())
            field.Clear();
        else
            field.SetValue(value);
    }
    // This posts even a row the caller was still inserting, so EditSectionInDialog has to note the
    // insertion before the dialog runs.
    dataSet.Post();
}

void TAddSectionBaseForm::btnAnketaClick()
{
    // The section's row is posted once the questionnaire is taken: what the
    // section's edit holds goes into the row first, or the post would show
    // the row's old code in the edit in its place.
    if (!FReadOnly)
        FixChanges();
    TKVBBatchQuery& ankets = FOrderView->dsAnkets();
    const bool hasAnket = FAnketID != 0;
    // Another questionnaire may be current, so the section's own one is made current before it is
    // opened.
    if (hasAnket && ankets.FieldByName(QStringLiteral("anket_id")).AsInteger() != FAnketID)
        LocateAnket(FAnketID);
    const TAnketType kind = rgAnketType->Value() == kLegal_AddSection ? atJuri : atPhys;
    // A section that has its questionnaire edits that one; only a section
    // without one gets a new row.
    const int anketId = FOrderView->OpenAnket(Code(), kind, hasAnket ? ptNormal : ptClient, !hasAnket);
    // With 0 no questionnaire was taken, and both rows stay as they are apart from the section
    // text fixed above.
    if (anketId == 0)
        return;
    FAnketID = anketId;
    // The kind is read back from the questionnaire row, so the group shows what was stored there
    // and not what was asked for.
    const QString kindLetter = Text_AddSection(ankets, QStringLiteral("F_OR_P"));
    rgAnketType->SetValue(AnketKindOf(kindLetter, QString()) == atJuri ? kLegal_AddSection : kIndividual_AddSection);
    SetRow(*FFullInfoDataSet, {QStringLiteral("f_or_p"), ankets.FieldByName(QStringLiteral("F_OR_P")).Value(),
                               QStringLiteral("person_c"), ankets.FieldByName(QStringLiteral("person_c")).Value(),
                               QStringLiteral("anket_id"), anketId});
    SetRow(*FSectionDataSet, {QStringLiteral("anket_id"), anketId});
}

bool TAddSectionBaseForm::CheckSectionText(QWidget* edit, const QString& text)
{
    // Trimming serves the checks only: surrounding spaces do not count towards the length, but the
    // edit's text is left as typed.
    if (text.trimmed().isEmpty()) {
        MsgWarning(QStringLiteral("Поле «Раздел счета депо» должно быть заполнено"), edit);
        return false;
    }
    // A wrong length can be accepted. With 16 characters the question appears: agreeing to correct
    // returns false and keeps the dialog open, declining lets the text through.
    if (text.trimmed().size() != kSectionLength_AddSection
        && MsgYesNo(QStringLiteral("Длина поля «Раздел счета депо» должна быть равна 17.\rИсправить введенное значение?"),
                    edit))
        return false;
    return true;
}

// Carries out the choice on OK and returns false to keep the dialog open. Each refusal comes
// before this method's first post on that path, so a refused OK leaves at most the section text as
// an unposted edit. A new check that can refuse should keep to that order.
bool TAddSectionBaseForm::ApplyAnketChoice()
{
    FixChanges();
    if (!CheckSection())
        return false;
    TKVBBatchQuery& ankets = FOrderView->dsAnkets();
    const QString action = Action();
    const QString code = Code();
    // The branches below change FAnketID. The old id tells a questionnaire that was there before
    // OK from a reference made in this call, which needs no comparison at the end.
    const int anketBefore = FAnketID;

    // Both rows let go of the questionnaire before it is deleted, and FAnketID keeps the id until
    // LocateAnket has used it. Resetting it earlier would leave the questionnaire behind.
    if (action == kWithout && FAnketID != 0) {
        SetRow(*FFullInfoDataSet, {QStringLiteral("f_or_p"), QVariant(), QStringLiteral("person_c"), QVariant(),
                                   QStringLiteral("anket_id"), QVariant()});
        SetRow(*FSectionDataSet, {QStringLiteral("anket_id"), QVariant()});
        if (LocateAnket(FAnketID))
            ankets.Delete();
        FAnketID = 0;
        edPersonCod->SetText(QString());
    }
    // A code of spaces only counts as missing.
    if ((action == kNew || action == kExisting) && code.trimmed().isEmpty()) {
        MsgWarning(QStringLiteral("Не заполнено поле «Код анкеты»"), edPersonCod);
        return false;
    }
    if (FAnketID == 0) {
        // A new questionnaire comes only from btnAnketaClick, which sets FAnketID, so 0 here means
        // that none was taken.
        if (action == kNew) {
            MsgWarning(QStringLiteral("Не введена новая анкета"), btnAnketa);
            return false;
        }
        if (action == kExisting) {
            // With 4 as the highest id the reference gets 5 and the page's counter becomes at
            // least 6; a counter already at 9 stays at 9.
            const int newId = HighestAnketId(ankets) + 1;
            ankets.Append();
            ankets.FieldByName(QStringLiteral("doc_id")).SetValue(FSectionDataSet->FieldByName(QStringLiteral("doc_id")).Value());
            ankets.FieldByName(QStringLiteral("anket_id")).SetAsInteger(newId);
            ankets.FieldByName(QStringLiteral("person_c")).SetAsString(CyrToLatLookAlike(code));
            ankets.Post();
            FAnketID = newId;
            // The page goes on after the highest id given out by either: no id twice.
            FOrderView->FAnketID = std::max(FOrderView->FAnketID, newId + 1);
            // The view row keeps the code as typed, unlike the questionnaire row above, which
            // holds the converted one.
            SetRow(*FFullInfoDataSet, {QStringLiteral("person_c"), code, QStringLiteral("anket_id"), newId});
            SetRow(*FSectionDataSet, {QStringLiteral("anket_id"), newId});
        }
    }
    // An empty choice is refused only where the user could make one; with the group switched off
    // through SetActionEnabled it passes.
    if (action.isEmpty() && FActionEnabled) {
        MsgWarning(QStringLiteral("Не задан режим работы с анкетой"), rgAction);
        return false;
    }
    // A questionnaire the section had before OK is checked against the choice.
    if ((action == kNew || action == kExisting) && anketBefore != 0 && LocateAnket(FAnketID)) {
        // An empty F_OR_P marks a mere reference, so choosing "1" for it requires the
        // questionnaire to be filled in first.
        if (action == kNew && Text_AddSection(ankets, QStringLiteral("F_OR_P")).isEmpty()) {
            MsgWarning(QStringLiteral("Не введена новая анкета"), btnAnketa);
            return false;
        }
        // Switching to "2" turns a filled questionnaire into a reference by removing its kind
        // letter; the row and its id stay.
        if (action == kExisting && !ankets.FieldByName(QStringLiteral("F_OR_P")).IsNull()) {
            ankets.Edit();
            ankets.FieldByName(QStringLiteral("F_OR_P")).Clear();
            ankets.Post();
        }
        // A referred questionnaire keeps its code in Latin letters, as a new reference does.
        const QString stored = action == kExisting ? CyrToLatLookAlike(code) : code;
        // Comparing the converted code for "2" avoids a needless post: a Cyrillic "А" typed over a
        // stored Latin "A" counts as the same code.
        if (Text_AddSection(ankets, QStringLiteral("person_c")) != stored) {
            ankets.Edit();
            ankets.FieldByName(QStringLiteral("person_c")).SetAsString(stored);
            ankets.Post();
            SetRow(*FFullInfoDataSet, {QStringLiteral("person_c"), code});
        }
    }
    return true;
}

void TAddSectionBaseForm::done(int r)
{
    // Cancelling and read-only closing skip the checks. Returning before the base call leaves the
    // modal dialog running with the user's input in place.
    if (r == QDialog::Accepted && !FReadOnly && !Guarded_AddSection([this] { return ApplyAnketChoice(); }))
        return;
    TAbstract_Form::done(r);
}

// --- TAddSectionSimpleForm ---

TAddSectionSimpleForm::TAddSectionSimpleForm(QWidget* parent)
    : TAddSectionBaseForm(parent)
{
    ceSection = new TkvbDBEdit(this);
    ceSection->setObjectName(QStringLiteral("ceSection"));
    ceSection->setMaxLength(kSectionLength_AddSection);
    AddRow(QStringLiteral("Раздел счета депо"), ceSection);
}

TAddSectionSimpleForm::~TAddSectionSimpleForm() = default;

void TAddSectionSimpleForm::SetControlsState()
{
    TAddSectionBaseForm::SetControlsState();
    ceSection->SetReadOnly(FReadOnly);
}

bool TAddSectionSimpleForm::CheckSection()
{
    return CheckSectionText(ceSection, ceSection->text());
}

void TAddSectionSimpleForm::SectionBound(const QString&)
{
    ceSection->SetDataSource(FSectionDataSet, kSectionField);
}

void TAddSectionSimpleForm::FixChanges()
{
    // A missing dataset or section column leaves nothing to write, so the method then does
    // nothing.
    TField* field = FSectionDataSet ? FSectionDataSet->FindField(kSectionField) : nullptr;
    // Read before the row goes into editing: that shows the row's stored
    // code in the bound edit again, and the typed one would be lost.
    const QString typed = ceSection->text();
    // Unchanged text does not put the row into editing.
    if (!FReadOnly && field && field->AsString() != typed) {
        if (!Editing_AddSection(*FSectionDataSet))
            FSectionDataSet->Edit();
        field->SetAsString(typed);
    }
}

// --- TAddSectionCodeEditForm ---

TAddSectionCodeEditForm::TAddSectionCodeEditForm(QWidget* parent)
    : TAddSectionBaseForm(parent)
{
    ceSection = new TDBCodeEdit(this);
    ceSection->setObjectName(QStringLiteral("ceSection"));
    ceSection->SetMaxLength(kSectionLength_AddSection);
    ceSection->SetRequired(true);
    ceSection->CaptionDialog = QStringLiteral("Раздел счёта депо");
    ceSection->Columns.FillUp();
    ceSection->SetCaptionCode(QStringLiteral("Код раздела счёта депо"));
    // Gives the control a query before SetSection supplies the account; until then the condition
    // compares with ''. In a constructor the virtual call resolves to this class's own version.
    SectionBound(QString());
    AddRow(QStringLiteral("Раздел счета депо"), ceSection);
}

TAddSectionCodeEditForm::~TAddSectionCodeEditForm() = default;

void TAddSectionCodeEditForm::SectionBound(const QString& depoAccount)
{
    ceSection->SetDataSource(FSectionDataSet, kSectionField);
    // The account stands escaped between apostrophes: nothing of it is taken for SQL.
    ceSection->SetSQL({QStringLiteral("select s.section_code"), QStringLiteral("from sections s"),
                       QStringLiteral("where s.account_code = '%1'").arg(SQLEscape(depoAccount)),
                       QStringLiteral("order by 1")});
}

void TAddSectionCodeEditForm::SetControlsState()
{
    TAddSectionBaseForm::SetControlsState();
    ceSection->SetReadOnly(FReadOnly);
}

bool TAddSectionCodeEditForm::CheckSection()
{
    return CheckSectionText(ceSection, ceSection->Text());
}

void TAddSectionCodeEditForm::FixChanges()
{
    TField* field = FSectionDataSet ? FSectionDataSet->FindField(kSectionField) : nullptr;
    // The row enters editing only when the text differs from the stored code, and is left unposted
    // for SetRow or EditSectionInDialog to post.
    if (!FReadOnly && field && field->AsString() != ceSection->Text()) {
        if (!Editing_AddSection(*FSectionDataSet))
            FSectionDataSet->Edit();
        field->SetAsString(ceSection->Text());
    }
}

// --- routines ---

void EditSectionInDialog(TDataSet& fullInfoDataSet, TDataSet& sectionDataSet, TfrmOrderAnketBaseView& orderView,
                         const QString& depoAccount, bool readOnly, TAddSectionBaseForm& dialog)
{
    // States and values are taken before SetSection, because from there on the dialog may edit or
    // post both rows and their starting point could no longer be told.
    const bool inserted = sectionDataSet.State() == dsInsert;
    const bool viewInserted = fullInfoDataSet.State() == dsInsert;
    const bool sectionBrowsing = sectionDataSet.State() == dsBrowse;
    const bool viewBrowsing = fullInfoDataSet.State() == dsBrowse;
    const QVariant keptSection = RecordToVarArray(sectionDataSet);
    const QVariant keptView = RecordToVarArray(fullInfoDataSet);
    dialog.SetSection(&orderView, &sectionDataSet, &fullInfoDataSet, depoAccount);
    // SetSection has just loaded this id from the section row; a different one after exec reveals
    // a questionnaire attached by the dialog.
    const int anketBefore = dialog.AnketID();
    dialog.SetRdOnly(readOnly);

    // The action first: a code shown under "Без анкеты" would be cleared at once.
    const QString code = Text_AddSection(fullInfoDataSet, QStringLiteral("person_c"));
    // A row with "change" = "0" but a code such as "AB12" contradicts itself, so it is shown as
    // "2". The field is corrected too when the row may be changed, and a cancel undoes that.
    if (Text_AddSection(sectionDataSet, QStringLiteral("change")) == kWithout && !code.isEmpty()) {
        dialog.rgAction->SetValue(kExisting);
        if (!readOnly && sectionDataSet.CanModify()) {
            if (!Editing_AddSection(sectionDataSet))
                sectionDataSet.Edit();
            sectionDataSet.FieldByName(QStringLiteral("change")).SetAsString(kExisting);
        }
    }
    dialog.edPersonCod->SetText(code);
    const QString kind = Text_AddSection(fullInfoDataSet, QStringLiteral("f_or_p"));
    dialog.rgAnketType->SetValue(kind == kLegal_AddSection || kind == kIndividual_AddSection ? kind : QString());
    // SetControlsState may blank the action and enables the kind for any editable dialog;
    // rgActionChange then narrows this to the action that remains. In the opposite order the kind
    // could stay enabled without a new questionnaire.
    dialog.SetControlsState();
    dialog.rgActionChange();

    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A read-only dialog takes this path even when closed with OK, so nothing is kept from it.
    if (!accepted || readOnly) {
        // A questionnaire the dialog added for the section goes with the cancel.
        const int added = dialog.AnketID();
        // An id equal to anketBefore was the section's already and stays. The search needs the
        // section row's doc_id, so it must come before that row is deleted below.
        if (added != 0 && added != anketBefore
            && orderView.dsAnkets().Locate(QStringLiteral("doc_id;anket_id"),
                                           QVariantList{sectionDataSet.FieldByName(QStringLiteral("doc_id")).Value(),
                                                        added}))
            orderView.dsAnkets().Delete();
        if (inserted) {
            // A new section row goes whether or not the dialog posted it.
            sectionDataSet.Delete();
            if (viewInserted)
                fullInfoDataSet.Delete();
            return;
        }
        // What the dialog left unposted is dropped; what it posted is written back.
        if (sectionBrowsing && Editing_AddSection(sectionDataSet))
            sectionDataSet.Cancel();
        if (viewBrowsing && Editing_AddSection(fullInfoDataSet))
            fullInfoDataSet.Cancel();
        VarArrayToRecord(sectionDataSet, keptSection);
        VarArrayToRecord(fullInfoDataSet, keptView);
        // Whichever row is still in editing after the write-back is posted, so the old values do
        // not remain pending.
        if (Editing_AddSection(sectionDataSet))
            sectionDataSet.Post();
        if (Editing_AddSection(fullInfoDataSet))
            fullInfoDataSet.Post();
        return;
    }
    CopyRecordEx(fullInfoDataSet, sectionDataSet, {QStringLiteral("person_c"), QStringLiteral("f_or_p")}, false,
                 false);
    // SetRow may already have posted either row, so the current state decides here, not the flags
    // taken at the start.
    if (Editing_AddSection(fullInfoDataSet))
        fullInfoDataSet.Post();
    if (Editing_AddSection(sectionDataSet))
        sectionDataSet.Post();
}

void ShowAddSectionSimple(TDataSet& fullInfoDataSet, TDataSet& sectionDataSet, TfrmOrderAnketBaseView& orderView,
                          const QString& depoAccount, bool readOnly)
{
    // The form lives for this one call; EditSectionInDialog returns only after it has been closed
    // and both rows have been dealt with.
    TAddSectionSimpleForm dialog;
    EditSectionInDialog(fullInfoDataSet, sectionDataSet, orderView, depoAccount, readOnly, dialog);
}
