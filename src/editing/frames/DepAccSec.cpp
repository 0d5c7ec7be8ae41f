/*
 * Builds a row of participant, account and section code edits and keeps their lookups in step. The
 * participant lookup is fixed by the kind given to SetDataSet. The account and section lookups are
 * rebuilt when their edit is entered, from the codes shown at that moment, so nothing has to be
 * refreshed when an earlier code changes. An extra panel with the section identifier is built at
 * once but stays hidden until modern mode is turned on.
 */
#include "editing/frames/DepAccSec.h"

#include "core/data/KVBADOQuery.h"
#include "editing/controls/CodeEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// The placeholder takes the whole tail after "from", so a source may bring its own where clause,
// as the clients' one does. It is filled from the constant table below, while typed codes go in as
// bound values.
const QString kParticipantSql = QStringLiteral("select PERSON_CODE, SHORT_NAME from %1");
const QString kAccountSql = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql = QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");

// Builds a code edit with its code and name columns. FillUp comes before the setters that name
// those columns and their captions.
TDBCodeEdit* CodeEdit(QWidget* parent, const char* name, int length, const QString& codeField,
                      const QString& codeCaption, const QString& nameField, const QString& nameCaption)
{
    auto* edit = new TDBCodeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetMaxLength(length);
    edit->Columns.FillUp();
    edit->SetFieldCode(codeField);
    edit->SetCaptionCode(codeCaption);
    edit->SetFieldName(nameField);
    edit->SetCaptionName(nameCaption);
    return edit;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

// Makes the box for the name of a code and hands it to the code edit, so the code edit has to
// exist first.
QLineEdit* NameEdit(QWidget* parent, const char* name, TDBCodeEdit* codeEdit)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    codeEdit->SetNameEdit(edit);
    return edit;
}

// A row of the table below, which is indexed directly by TdasType: the rows must keep the order of
// the enumerators, and a new kind needs a row at the same position.
struct TParticipantSource
{
    const char* source;
    const char* caption;
};

// By TdasType.
const TParticipantSource kParticipantSources[] = {
    {"q_deponents", "Депоненты"},
    {"q_clients where PERSON_CODE is not null", "Клиенты и инвесторы"},
    {"q_contrag", "Филиалы и доверители"},
    {"q_deposit", "КВБ и депонент"},
};

} // namespace

TfrmDepAccSec::TfrmDepAccSec(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmDepAccSec"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* codes = new QWidget(this);
    auto* grid = new QGridLayout(codes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    ceDeponent = CodeEdit(codes, "ceDeponent", 12, QStringLiteral("PERSON_CODE"), QStringLiteral("Код"),
                          QStringLiteral("SHORT_NAME"), QStringLiteral("Наименование"));
    // Deponents are the default, so the lookup works even before SetDataSet chooses a kind.
    ceDeponent->SetSQLText(kParticipantSql.arg(QLatin1String(kParticipantSources[dasDeponents].source)));
    ceDeponent->CaptionDialog = QString::fromUtf8(kParticipantSources[dasDeponents].caption);
    Edit3 = NameEdit(codes, "Edit3", ceDeponent);
    ceAccount = CodeEdit(codes, "ceAccount", 12, QStringLiteral("ACCOUNT_CODE"), QStringLiteral("Счет"),
                         QStringLiteral("account_type"), QStringLiteral("Тип счета"));
    ceSection = CodeEdit(codes, "ceSection", 17, QStringLiteral("SECTION_CODE"), QStringLiteral("Раздел"),
                         QStringLiteral("section_type"), QStringLiteral("Тип раздела"));
    lbDep = Label(codes, "lbDep", QStringLiteral("Депонент"), ceDeponent);
    lbAcc = Label(codes, "lbAcc", QStringLiteral("Счет депо"), ceAccount);
    lbSec = Label(codes, "lbSec", QStringLiteral("Раздел счета депо"), ceSection);
    grid->addWidget(lbDep, 0, 0);
    grid->addWidget(ceDeponent, 1, 0);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(lbAcc, 0, 2);
    grid->addWidget(ceAccount, 1, 2);
    grid->addWidget(lbSec, 0, 3);
    grid->addWidget(ceSection, 1, 3);
    layout->addWidget(codes);

    ModernPanel = new QWidget(this);
    ModernPanel->setObjectName(QStringLiteral("ModernPanel"));
    auto* modern = new QGridLayout(ModernPanel);
    modern->setContentsMargins(0, 0, 0, 0);
    modern->setColumnStretch(1, 1);
    // The page supplies the identifier lookup; the frame fixes its columns.
    SectionIdentCodeEdit = CodeEdit(ModernPanel, "SectionIdentCodeEdit", 8, QStringLiteral("section_id"),
                                    QStringLiteral("Идентификатор"), QStringLiteral("section_id_name"), QString());
    // Column 1 is hidden before the account and section numbers are added, so the list shows those
    // beside the identifier.
    SectionIdentCodeEdit->Columns.GetColumn(1).SetVisible(false);
    TCodeEditColumn& account = SectionIdentCodeEdit->Columns.Add();
    account.SetFieldName(QStringLiteral("account_code"));
    account.SetCaption(QStringLiteral("Номер счета"));
    TCodeEditColumn& section = SectionIdentCodeEdit->Columns.Add();
    section.SetFieldName(QStringLiteral("section_code"));
    section.SetCaption(QStringLiteral("Номер раздела"));
    SectionIdentCodeEdit->CaptionDialog = QStringLiteral("Идентификаторы разделов");
    // Just the field name is set here; with a null source the edit stays unbound until it is given
    // one.
    SectionIdentCodeEdit->SetDataSource(nullptr, QStringLiteral("section_id"));
    SectionIdentEdit = NameEdit(ModernPanel, "SectionIdentEdit", SectionIdentCodeEdit);
    SectionIdentLabel =
        Label(ModernPanel, "SectionIdentLabel", QStringLiteral("Идентификатор раздела"), SectionIdentCodeEdit);
    modern->addWidget(SectionIdentLabel, 0, 0, 1, 2);
    modern->addWidget(SectionIdentCodeEdit, 1, 0);
    modern->addWidget(SectionIdentEdit, 1, 1);
    // The hidden panel must agree with FModernMode, which starts false: SetModernMode skips an
    // equal value and would not correct a mismatch.
    ModernPanel->hide();
    layout->addWidget(ModernPanel);
    layout->addStretch();

    // Both lookups depend on codes typed in other edits, so they are prepared on entry instead of
    // once here.
    connect(ceAccount, &TCodeEdit::Entered, this, &TfrmDepAccSec::PrepareAccountLookup);
    connect(ceSection, &TCodeEdit::Entered, this, &TfrmDepAccSec::PrepareSectionLookup);
}

// The widgets are children of the frame, and Qt deletes them with it.
TfrmDepAccSec::~TfrmDepAccSec() = default;

void TfrmDepAccSec::SetDataSet(TdasType dasType, const QString& depCaption, const QString& accCaption,
                               const QString& secCaption)
{
    // Captions and the participant lookup change together; the codes already typed stay as they
    // are. The kind indexes the table without a range check, so it must be one of the four
    // enumerators.
    lbDep->setText(depCaption);
    lbAcc->setText(accCaption);
    lbSec->setText(secCaption);
    const TParticipantSource& source = kParticipantSources[dasType];
    ceDeponent->SetSQLText(kParticipantSql.arg(QLatin1String(source.source)));
    ceDeponent->CaptionDialog = QString::fromUtf8(source.caption);
}

void TfrmDepAccSec::SetModernMode(bool value)
{
    // Without this return a repeated call would add or take away the panel's height a second time.
    if (value == FModernMode)
        return;
    FModernMode = value;
    // The height comes from the size hint, which does not depend on the panel being shown. With a
    // hint of 40, a frame 200 high asks for 240 when the mode goes on and for 200 again when it
    // goes off.
    const int height = ModernPanel->sizeHint().height();
    ModernPanel->setVisible(value);
    resize(width(), this->height() + (value ? height : -height));
}

void TfrmDepAccSec::PrepareAccountLookup()
{
    const QString participant = ceDeponent->Text();
    // The participant's code fills :p0. An empty participant is bound as it is, without a special
    // case.
    ceAccount->SetBoundLookup(kAccountSql, {participant});
    ceAccount->CaptionDialog = QStringLiteral("Счета депонента %1").arg(participant);
}

void TfrmDepAccSec::PrepareSectionLookup()
{
    const QString participant = ceDeponent->Text();
    const QString account = ceAccount->Text();
    // The order of the values matters: the participant goes to :p0 and the account to :p1.
    ceSection->SetBoundLookup(kSectionSql, {participant, account});
    // Both values go into one arg call, which replaces the markers in a single pass; chained calls
    // would also replace a "%2" that came in with the participant's text.
    ceSection->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(participant, account);
}
