/*
 * Adds to the base block-type form a restrictions text, a pledgee code with directory lookup, a
 * person type, an OGRN and a list of registration documents. The constructor builds the controls
 * and hooks up two inputs: a changed code runs through PersonCodeEditCodeChange into
 * TakeOverPerson, a clicked type through PersonTypeClicked. Both end in PersonTypeChanged, which
 * brings the documents' kind, the checks and the OGRN's editability in line with the row.
 * FPersonCodeOld holds the last accepted code, so it must be renewed on binding a row and on
 * accepting a code, or a mere redisplay would count as a new choice.
 */
#include "ownerlists/editor/BlockTypeVer13_01Form.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "coreui/ControlUtils.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/BlockTypePersonRegDocs.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kPersonCode = QStringLiteral("person_code");
const QString kPersonOgrn = QStringLiteral("person_ogrn");
const QString kPersonKind = QStringLiteral("individual_or_entity");
// These two values serve three places at once: the row's person type, the radio group's values and
// the kind handed to the documents list. They have to stay the same in all three.
const QString kLegalEntity = QStringLiteral("LEGL");
const QString kIndividual = QStringLiteral("INDV");

// The aliases are the row's own field names (f_or_p becomes individual_or_entity, ogrn becomes
// person_ogrn), because the result is handed to CopyRecord as a whole. A renamed field in the row
// needs its alias renamed here too.
const char* const kPledgeeFromDirectorySql =
    "select f_or_p as individual_or_entity, country_code as country, postal_index as postal_index, "
    "postal_address as address, name as person_name, ogrn as person_ogrn from contragents where person_code = :P0";
// Only the documents the counterparty's registration keeps ("DR").
const char* const kPledgeeDocumentsSql =
    "select prd.person_id, prd.person_type, prd.doc_type, prd.doc_num, prd.doc_ser, prd.doc_date, prd.org, "
    "prd.doc_place, prd.doc_type_name from contragents c, person_reg_docs prd where c.person_code = :P0 "
    "and prd.person_type = 'DR' and c.contragent_id = prd.person_id order by prd.person_reg_doc_id";

bool BlockRowEditing(const TDataSet* row)
{
    // A null row counts as not being edited, so callers may pass Row() without testing it first.
    return row && (row->State() == dsEdit || row->State() == dsInsert);
}

} // namespace

TBlockTypeVer13_01Form::TBlockTypeVer13_01Form(QWidget* parent)
    : TBlockTypeForm(parent)
{
    setObjectName(QStringLiteral("BlockTypeVer13_01Form"));

    RestrictionsPanel = PageBuilder::GridPanel(pnBody, QStringLiteral("RestrictionsPanel"));
    RestrictionsEdit =
        PageBuilder::TextEdit(RestrictionsPanel, QStringLiteral("RestrictionsEdit"), QStringLiteral("restrictions"), 512);
    PageBuilder::GridRow(*static_cast<QGridLayout*>(RestrictionsPanel->layout()),
                         QStringLiteral("Сведения об обременении / блокировке"), RestrictionsEdit);
    // Placed relative to BlockTypePanel instead of at a fixed index, so that the restrictions
    // follow the block type whatever else the base form has put into the body.
    Body()->insertWidget(Body()->indexOf(BlockTypePanel) + 1, RestrictionsPanel);

    auto* personPanel = PageBuilder::GridPanel(PledgeePanel->Content(), QStringLiteral("PersonCodePanel"));
    auto* personGrid = static_cast<QGridLayout*>(personPanel->layout());
    PersonCodeEdit = PageBuilder::CodeEdit(personPanel, QStringLiteral("PersonCodeEdit"), kPersonCode,
                                           {.length = 12,
                                            .codeField = QStringLiteral("person_code"),
                                            .nameField = QStringLiteral("short_name"),
                                            .dialogCaption = QStringLiteral("Контрагенты в реестрах/депозитариях"),
                                            .sql = QStringLiteral("select * from contragents"),
                                            .notFound = QStringLiteral("Значение в справочнике не найдено")});
    PersonCodeNameEdit = PageBuilder::NameEdit(personPanel, QStringLiteral("PersonCodeNameEdit"), PersonCodeEdit, 300);
    PersonCodeLabel = PageBuilder::NamedCaption(personPanel, QStringLiteral("PersonCodeLabel"),
                                                QStringLiteral("Зарегистрированное лицо"), PersonCodeEdit);
    PageBuilder::PlaceRow(*personGrid, PersonCodeLabel, PersonCodeEdit, PersonCodeNameEdit);
    PersonShortNameEdit = PageBuilder::TextEdit(personPanel, QStringLiteral("PersonShortNameEdit"),
                                                QStringLiteral("person_short_name"), 255);
    // The short name is bound to its field but hidden, so the form carries the control without
    // offering it to the user.
    PersonShortNameEdit->hide();
    PledgeePanel->ContentLayout()->insertWidget(0, personPanel);
    // SetPersonChecks takes the caption for the required-name check from this label, so the new
    // wording shows up there as well.
    PersonNameLabel->setText(QStringLiteral("Полное наименование"));

    PersonTypeRadioGroup = new TDBRadioGroup(PledgeePanel->Content());
    PersonTypeRadioGroup->setObjectName(QStringLiteral("PersonTypeRadioGroup"));
    PersonTypeRadioGroup->SetDataSource(nullptr, kPersonKind);
    PersonTypeRadioGroup->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                                   {kLegalEntity, kIndividual});
    // A widget holds one layout at a time, so the old one must be deleted before the horizontal
    // row can be installed. Deleting a layout leaves its widgets alive, and they are re-added to
    // the new row from the list collected beforehand.
    if (QLayout* old = PersonTypeRadioGroup->layout()) {
        const QList<QRadioButton*> buttons = PersonTypeRadioGroup->findChildren<QRadioButton*>();
        delete old;
        auto* row = new QHBoxLayout(PersonTypeRadioGroup);
        row->setContentsMargins(4, 2, 4, 2);
        for (QRadioButton* button : buttons)
            row->addWidget(button);
    }
    // Index 2 counts the person code panel already inserted at 0. Moving this line above that
    // insertion would put the radio group one place lower than now.
    PledgeePanel->ContentLayout()->insertWidget(2, PersonTypeRadioGroup);

    IdentDocsFrame = new TfrmBlockTypePersonRegDocs(IdentDocsArea);
    IdentDocsFrame->setObjectName(QStringLiteral("IdentDocsFrame"));
    IdentDocsFrame->SetIndexList(&IndexList());
    IdentDocsFrame->SetCounterId(QStringLiteral("IDENT_DOC_ID"));
    IdentDocsFrame->setMinimumHeight(100);
    IdentDocsArea->layout()->addWidget(IdentDocsFrame);

    auto* ogrnPanel = PageBuilder::GridPanel(PledgeePanel->Content(), QStringLiteral("OgrnPanel"));
    OgrnEdit = PageBuilder::TextEdit(ogrnPanel, QStringLiteral("OgrnEdit"), kPersonOgrn, 13);
    OgrnLabel = PageBuilder::NamedCaption(ogrnPanel, QStringLiteral("OgrnLabel"), QStringLiteral("ОГРН"), OgrnEdit);
    PageBuilder::PlaceRow(*static_cast<QGridLayout*>(ogrnPanel->layout()), OgrnLabel, OgrnEdit);
    // The index is looked up at this point because the insertions above have shifted the documents
    // area.
    PledgeePanel->ContentLayout()->insertWidget(PledgeePanel->ContentLayout()->indexOf(IdentDocsArea) + 1, ogrnPanel);

    PersonCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        PersonCodeEditCodeChange(circumstances);
    };
    // The clicked signal comes from the user's click and not from setChecked, so showing a value
    // from the row does not run PersonTypeClicked. The loop needs the buttons that SetItems has
    // created.
    for (QRadioButton* button : PersonTypeRadioGroup->findChildren<QRadioButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] { PersonTypeClicked(PersonTypeRadioGroup->Value()); });
    resize(760, 720);
    Prepare();
}

TBlockTypeVer13_01Form::~TBlockTypeVer13_01Form()
{
    // The callback captures this, while the edit is a child widget destroyed later, in the base
    // destructor. Emptying the callback here keeps a late code change from reaching a form whose
    // own members are already gone.
    PersonCodeEdit->OnCodeChange = nullptr;
}

TPersonEditMode TBlockTypeVer13_01Form::RegDocMode() const
{
    return IdentDocsFrame->Mode();
}

void TBlockTypeVer13_01Form::SetRegDocMode(TPersonEditMode mode)
{
    IdentDocsFrame->SetMode(mode);
}

int TBlockTypeVer13_01Form::GetFormHeight()
{
    // The panel's pointer is null until the constructor has built it; a call before that adds
    // nothing to the base height.
    return TBlockTypeForm::GetFormHeight() + (RestrictionsPanel ? RestrictionsPanel->sizeHint().height() : 0);
}

void TBlockTypeVer13_01Form::SetPersonChecks()
{
    // Each check is deleted before it is set again, so repeated calls neither pile up checks nor
    // leave an outdated one. When the block kind stops needing a pledgee, the name's required
    // check goes; when INDV gives way to LEGL, the OGRN's read-only check goes.
    Checks().DelChecks(QStringLiteral("person_name"), ctRequired);
    if (IsPledgeeRequired())
        SetCheck(QStringLiteral("person_name"), CaptionOf(PersonNameLabel), ctRequired);
    Checks().DelChecks(kPersonOgrn, ctReadOnly);
    if (RowText(kPersonKind) == kIndividual)
        SetCheck(kPersonOgrn, CaptionOf(OgrnLabel), ctReadOnly);
}

void TBlockTypeVer13_01Form::SetDataSet(TDataSet* DataSet)
{
    // The base must bind the row first, since RowText on the next line reads from it. Keeping the
    // row's code as the accepted one means that a stored code does not set off a takeover.
    TBlockTypeForm::SetDataSet(DataSet);
    FPersonCodeOld = RowText(kPersonCode);
    FCanselPersonParametersEdit = false;
    // A batch check stops here, before the documents list is bound and the person type is applied
    // to the controls.
    if (InBatchSyntaxCheck())
        return;
    IdentDocsFrame->SetDataSet(IdentDocsDataSet());
    IdentDocsFrame->SetReadOnly(ReadOnly());
    PersonTypeChanged();
}

bool TBlockTypeVer13_01Form::SyntaxCheck()
{
    return TBlockTypeForm::SyntaxCheck();
}

void TBlockTypeVer13_01Form::PersonCodeEditCodeChange(TChangeCircumstances circumstances)
{
    // Other circumstances, such as those a plain display may report, leave the row alone; the
    // takeover belongs to a search while typing.
    if (circumstances != ccDueToFastFind)
        return;
    const QString code = PersonCodeEdit->Text();
    // Putting the accepted code back after a refusal is no new choice.
    if (FCanselPersonParametersEdit || code == FPersonCodeOld) {
        FCanselPersonParametersEdit = false;
        return;
    }
    // An unfinished or unknown code takes nothing over and leaves FPersonCodeOld as it was, so a
    // later refusal still goes back to the last accepted code.
    if (code.isEmpty() || !PersonCodeEdit->Found())
        return;
    TDataSet* row = Row();
    if (!BlockRowEditing(row))
        return;
    const TDataSet* documents = IdentDocsDataSet();
    // Country, address, postal index and documents decide whether the block is empty. A missing or
    // inactive documents set counts as having no documents. With a filled address the user is
    // asked; with none of the four the data is taken over at once.
    const bool blockEmpty = RowText(QStringLiteral("country")).isEmpty() && RowText(QStringLiteral("address")).isEmpty()
        && RowText(QStringLiteral("postal_index")).isEmpty()
        && (!documents || !documents->Active() || documents->IsEmpty());
    if (blockEmpty || LogMsgYesNo(QStringLiteral("Извлечь данные из справочника?"), this)) {
        TakeOverPerson(code);
        return;
    }
    // The flag must be up before the field is written, since restoring the code can report another
    // change. With "A" accepted and "B" refused, the field returns to "A" and the flag keeps that
    // from raising the question again. It is lowered afterwards in case no change was reported.
    FCanselPersonParametersEdit = true;
    row->FieldByName(kPersonCode).SetAsString(FPersonCodeOld);
    PersonCodeEdit->DataChange();
    FCanselPersonParametersEdit = false;
}

void TBlockTypeVer13_01Form::TakeOverPerson(const QString& code)
{
    TMarkBracket bracket(*this);
    TDataSet* row = Row();
    // Recorded before the row is written, so that a code change reported during the copying
    // compares equal and does not start a second takeover.
    FPersonCodeOld = code;
    const std::unique_ptr<TKVBQuery> person = OpenParamQuery(QLatin1String(kPledgeeFromDirectorySql), {code}, {ftString});
    // A code without a directory record leaves the row's fields as they are.
    if (!person->Eof())
        CopyRecord(*row, *person);
    if (TDataSet* documents = IdentDocsDataSet(); documents && documents->Active()) {
        // The pledgee's old documents go even when the directory has none for the new one;
        // otherwise the row would show one person's code with another's papers.
        DeleteAllRecords(*documents);
        const std::unique_ptr<TKVBQuery> found = OpenParamQuery(QLatin1String(kPledgeeDocumentsSql), {code}, {ftString});
        // Every new document carries the block row's id, which ties it to this encumbrance, and
        // gets an id from the same counter the documents list is set up with.
        const int blockTypeId = row->FieldByName(QStringLiteral("ol_block_type_id")).AsInteger();
        for (; !found->Eof(); found->Next()) {
            documents->Append();
            documents->FieldByName(QStringLiteral("ident_doc_id"))
                .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("IDENT_DOC_ID")));
            documents->FieldByName(QStringLiteral("ol_block_type_id")).SetAsInteger(blockTypeId);
            documents->FieldByName(QStringLiteral("id_type")).SetValue(found->FieldByName(QStringLiteral("doc_type")).Value());
            documents->FieldByName(QStringLiteral("doc_id")).SetValue(found->FieldByName(QStringLiteral("doc_num")).Value());
            // These four have the same name on both sides and are skipped where the documents set
            // has no such field. The fields written outside this loop go through FieldByName and
            // are expected to exist.
            for (const char* same : {"doc_ser", "doc_date", "org", "doc_place"})
                if (TField* field = documents->FindField(QLatin1String(same)))
                    field->SetValue(found->FieldByName(QLatin1String(same)).Value());
            documents->FieldByName(QStringLiteral("narrative"))
                .SetValue(found->FieldByName(QStringLiteral("doc_type_name")).Value());
            documents->Post();
        }
        // The list's buttons follow the new row count.
        IdentDocsFrame->SetMaxEntries(IdentDocsFrame->MaxEntries());
    }
    // Runs after the copying because the directory may have changed the person type. If it brought
    // INDV together with an OGRN, the OGRN is cleared again here.
    PersonTypeChanged();
    SetPersonChecks();
    ApplyAddressRule();
}

void TBlockTypeVer13_01Form::PersonTypeClicked(const QString& chosen)
{
    const QString current = RowText(kPersonKind);
    if (chosen == current)
        return;
    TDataSet* row = Row();
    if (!row || !row->Active())
        return;
    // The documents list is asked before anything is written. If a LEGL row is clicked to INDV and
    // the list refuses, value stays LEGL, which is then put back into both the row and the radio
    // group.
    const bool allowed = ReadOnly() || IdentDocsFrame->CanChangeLeglOrIndv(chosen);
    const QString value = allowed ? chosen : current;
    if (!ReadOnly()) {
        if (!BlockRowEditing(row))
            row->Edit();
        row->FieldByName(kPersonKind).SetAsString(value);
    }
    // Refused: the group shows the old type again without a second click.
    const QSignalBlocker blocker(PersonTypeRadioGroup);
    PersonTypeRadioGroup->SetValue(value);
    if (allowed)
        PersonTypeChanged();
}

void TBlockTypeVer13_01Form::PersonTypeChanged()
{
    TMarkBracket bracket(*this);
    const QString kind = RowText(kPersonKind);
    // An empty person type leaves the documents' kind alone, and an equal one is not set again.
    if (!kind.isEmpty() && kind != IdentDocsFrame->RegDocType())
        IdentDocsFrame->SetRegDocType(kind);
    const bool individual = kind == kIndividual;
    TDataSet* row = Row();
    // An individual has no OGRN here, but it is cleared only in a row already in edit or insert.
    // Merely showing a stored row therefore does not put it into edit or alter it.
    if (individual && !ReadOnly() && BlockRowEditing(row) && !RowText(kPersonOgrn).isEmpty())
        row->FieldByName(kPersonOgrn).Clear();
    SetPersonChecks();
    // A LEGL row in an editable form gets an editable OGRN; INDV or a read-only form locks it.
    SetControlListReadOnly({OgrnEdit}, individual || ReadOnly());
}
