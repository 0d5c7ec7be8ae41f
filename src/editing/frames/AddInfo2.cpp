/*
 * Edits add_info on one of two stacked pages: a memo bound to the column, or nine edits whose
 * values are composed into one tagged text. SetDestination() picks the page, and the stored
 * destination then decides the height, the syntax check and the saving. The memo stays the entry
 * point for both: its text is parsed into the edits when the tagged page is chosen, and
 * FixChanges() composes them back into the field. The row therefore has to be loaded into the memo
 * before SetDestination() is called.
 */
#include "editing/frames/AddInfo2.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "coreui/ControlUtils.h"
#include "editing/CheckToDestination.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kAddInfo_AddInfo2 = QStringLiteral("add_info");
const QString kTaggedDestination = QStringLiteral("08");

// The memo of add_info: one paragraph of at most the column's length. Enter
// is left to the dialog; a key or a paste that would make the text longer
// than the column is cut to what still fits.
class TAddInfoMemo final : public TDBMemo
{
public:
    using TDBMemo::TDBMemo;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        const QString typed = event->text();
        // Only printable keys are measured, so Backspace, the arrows and shortcuts pass even when
        // the memo is full. A selection counts as room: in a full memo with 3 characters selected
        // a key still works, because it replaces them.
        if (!typed.isEmpty() && typed.at(0).isPrint() && Room() < typed.size()) {
            QApplication::beep();
            return;
        }
        TDBMemo::keyPressEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return;
        QString text = source->text();
        // The pair goes first; otherwise each "\r\n" would turn into two spaces.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Room() is negative when the loaded text is already over the limit, and left() with a
        // negative length returns the whole string; the lower bound of 0 makes such a paste insert
        // nothing.
        insertPlainText(text.left(qMax(0, Room())));
    }

private:
    // The characters that may still be put in, the selection counting as free.
    int Room() const
    {
        // Text 5 characters short of the limit with 3 characters selected leaves room for 8.
        return kAddInfoMaxLength - int(toPlainText().size()) + int(textCursor().selectedText().size());
    }
};

} // namespace

TfrmAddInfo2::TfrmAddInfo2(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmAddInfo2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PC = new QStackedWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    layout->addWidget(PC);

    pgMemo = new QWidget(PC);
    pgMemo->setObjectName(QStringLiteral("pgMemo"));
    auto* memoRow = new QHBoxLayout(pgMemo);
    memoRow->setContentsMargins(0, 0, 0, 0);
    Memo = new TAddInfoMemo(pgMemo);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->SetDataSource(nullptr, kAddInfo_AddInfo2);
    // Tab moves on to the next control. As a typed character it would not be printable and would
    // pass the length test in keyPressEvent().
    Memo->setTabChangesFocus(true);
    // One paragraph wrapped at the memo's width: nothing to scroll sideways.
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three lines of text, the frame's two edges and 8 pixels more: with a line spacing of 16 and
    // a frame width of 1 that is 48 + 2 + 8 = 58. SetDestination() and GetHeight() build on this
    // height.
    Memo->setFixedHeight(Memo->fontMetrics().lineSpacing() * 3 + 2 * Memo->frameWidth() + 8);
    auto* memoLabel = new QLabel(QStringLiteral("Дополнительная информация"), pgMemo);
    memoLabel->setBuddy(Memo);
    memoRow->addWidget(memoLabel, 0, Qt::AlignTop);
    memoRow->addWidget(Memo, 1);
    PC->addWidget(pgMemo);

    pgEdits = new QWidget(PC);
    pgEdits->setObjectName(QStringLiteral("pgEdits"));
    auto* editsLayout = new QVBoxLayout(pgEdits);
    editsLayout->setContentsMargins(0, 0, 0, 0);
    gbEdits = new QGroupBox(QStringLiteral("Дополнительная информация"), pgEdits);
    editsLayout->addWidget(gbEdits);
    auto* grid = new QGridLayout(gbEdits);
    grid->setColumnStretch(1, 1);
    edPerson = PageBuilder::Named<QLineEdit>(gbEdits, QStringLiteral("edPerson"));
    edPerson->setMaxLength(200);
    PageBuilder::GridPair(*grid, AddInfoCaption(aifPerson), edPerson);
    cePersonType = new TCodeEdit(gbEdits);
    cePersonType->setObjectName(QStringLiteral("cePersonType"));
    cePersonType->SetMaxLength(1);
    cePersonType->SetSQL({QStringLiteral("select * from display_values where group_id = 'owner_type' and "
                                         "field_name = 'owner_type'")});
    cePersonType->SetFieldCode(QStringLiteral("field_value"));
    cePersonType->SetFieldName(QStringLiteral("display_value"));
    PageBuilder::GridPair(*grid, AddInfoCaption(aifPersonType), cePersonType);
    edDocNum = PageBuilder::Named<QLineEdit>(gbEdits, QStringLiteral("edDocNum"));
    edDocNum->setMaxLength(20);
    PageBuilder::GridPair(*grid, AddInfoCaption(aifDocNum), edDocNum);
    edDocPart = PageBuilder::Named<QLineEdit>(gbEdits, QStringLiteral("edDocPart"));
    edDocPart->setMaxLength(20);
    PageBuilder::GridPair(*grid, AddInfoCaption(aifDocPart), edDocPart);
    edAOQuantity = PageBuilder::Named<TBCDStringEdit>(gbEdits, QStringLiteral("edAOQuantity"));
    PageBuilder::GridPair(*grid, AddInfoCaption(aifAO), edAOQuantity);
    edAPQuantity = PageBuilder::Named<TBCDStringEdit>(gbEdits, QStringLiteral("edAPQuantity"));
    PageBuilder::GridPair(*grid, AddInfoCaption(aifAP), edAPQuantity);
    edOBQuantity = PageBuilder::Named<TBCDStringEdit>(gbEdits, QStringLiteral("edOBQuantity"));
    PageBuilder::GridPair(*grid, AddInfoCaption(aifOB), edOBQuantity);
    edIPQuantity = PageBuilder::Named<TBCDStringEdit>(gbEdits, QStringLiteral("edIPQuantity"));
    PageBuilder::GridPair(*grid, AddInfoCaption(aifIP), edIPQuantity);
    edAddInfo = PageBuilder::Named<QLineEdit>(gbEdits, QStringLiteral("edAddInfo"));
    edAddInfo->setMaxLength(100);
    PageBuilder::GridPair(*grid, AddInfoCaption(aifBase), edAddInfo);
    PC->addWidget(pgEdits);

    PC->setCurrentWidget(pgMemo);
    // The page hidden must not make the frame as high as itself.
    pgEdits->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

TfrmAddInfo2::~TfrmAddInfo2() = default;

void TfrmAddInfo2::SetDestination(const QString& destination)
{
    FDestination = destination;
    const bool tagged = destination == kTaggedDestination;
    QWidget* shown = tagged ? pgEdits : pgMemo;
    QWidget* hidden = tagged ? pgMemo : pgEdits;
    // A stacked widget takes its size hint from all its pages, so the hidden one is set to Ignored
    // to drop out of it. This has to happen before sizeHint() is read below.
    hidden->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    PC->setCurrentWidget(shown);
    if (tagged) {
        resize(width(), sizeHint().height());
        // The memo is the source of the edits even though it is now hidden. An empty memo leaves
        // the edits as they were.
        ShowTaggedText(Memo->toPlainText().trimmed());
    } else {
        resize(width(), Memo->height() + 10);
        MarkMemo();
    }
}

void TfrmAddInfo2::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    // Both pages are switched, not just the visible one, so the state still holds after a change
    // of destination.
    SetControlListReadOnly({gbEdits, Memo}, readOnly, true, true);
    if (readOnly)
        return;
    // Editable again: the memo takes back the marks of its checks and destination.
    MarkEdits();
    // For "08" the memo is off screen, so the destination checker is not asked to mark it.
    if (FDestination != kTaggedDestination)
        MarkMemo();
}

void TfrmAddInfo2::SetFrameReadOnly(bool readOnly)
{
    // The base class goes first, so the state that SetReadOnly() gives this frame's own controls
    // is applied last.
    TFrameBaseTypeF::SetFrameReadOnly(readOnly);
    SetReadOnly(readOnly);
}

int TfrmAddInfo2::GetHeight() const
{
    // The tagged page uses the height SetDestination() gave the frame. The memo page is computed
    // from the memo: a memo of 58 gives 78.
    return FDestination == kTaggedDestination ? height() : Memo->height() + 20;
}

bool TfrmAddInfo2::SyntaxCheck()
{
    if (FDestination != kTaggedDestination)
        return true;
    const TCheckerToDest& checker = CurrentCheckerToDest();
    const QList<TAddInfoError> errors =
        AddInfoDestination08Errors(EditValues(), checker.SecType07(), checker.SecType07Name());
    // The whole list is reported rather than the first error, each one tied to the edit that has
    // to be corrected.
    for (const TAddInfoError& error : errors)
        OrderSyntaxChecker().AddErrorInList(etError, error.text, kNoPage, EditOf(error.field));
    return errors.isEmpty();
}

QString TfrmAddInfo2::ValidCheck()
{
    // The text is measured as ComposedText() builds it, so the tags and slashes of the tagged
    // form, or the line ends added to the memo's lines, count towards the limit.
    return AddInfoLengthError(ComposedText());
}

void TfrmAddInfo2::FixChanges()
{
    TDataSet* dataSet = ds()->DataSet();
    if (!dataSet || !dataSet->Active() || FReadOnly || FDestination != kTaggedDestination)
        return;
    TField& field = dataSet->FieldByName(kAddInfo_AddInfo2);
    const QString text = ComposeAddInfo(EditValues());
    // An unchanged text stops here, so that a row that was only looked at is not put into its edit
    // state.
    if (field.AsString() == text)
        return;
    // A dataset that is already editing or inserting takes the value directly; one that is
    // browsing must enter its edit state first. When that is refused, the field keeps its old
    // text.
    if (dataSet->State() == dsBrowse && !TryEdit(*dataSet))
        return;
    field.SetAsString(text);
}

QString TfrmAddInfo2::ComposedText() const
{
    return FDestination == kTaggedDestination ? ComposeAddInfo(EditValues()) : MemoLinesText(Memo->toPlainText());
}

TAddInfoFields TfrmAddInfo2::EditValues() const
{
    TAddInfoFields values;
    values[aifPerson] = edPerson->text();
    values[aifPersonType] = cePersonType->ShownText();
    values[aifDocNum] = edDocNum->text();
    values[aifDocPart] = edDocPart->text();
    values[aifAO] = edAOQuantity->text();
    values[aifAP] = edAPQuantity->text();
    values[aifOB] = edOBQuantity->text();
    values[aifIP] = edIPQuantity->text();
    values[aifBase] = edAddInfo->text();
    return values;
}

QWidget* TfrmAddInfo2::EditOf(TAddInfoField field) const
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added field. The base text and the count marker both leave the switch and give edAddInfo, so
    // the result is not null once the frame is built.
    switch (field) {
    case aifPerson:
        return edPerson;
    case aifPersonType:
        return cePersonType;
    case aifDocNum:
        return edDocNum;
    case aifDocPart:
        return edDocPart;
    case aifAO:
        return edAOQuantity;
    case aifAP:
        return edAPQuantity;
    case aifOB:
        return edOBQuantity;
    case aifIP:
        return edIPQuantity;
    case aifBase:
    case aifCount:
        break;
    }
    return edAddInfo;
}

void TfrmAddInfo2::ShowTaggedText(const QString& text)
{
    if (text.isEmpty())
        return;
    // A field missing from the text comes back empty and blanks its edit, so nothing of an earlier
    // text remains. For example "//tp/D//AO/100" sets the person type to D and the ordinary shares
    // to 100 and empties the other seven.
    const TAddInfoFields values = ParseAddInfo(text);
    edPerson->setText(values[aifPerson]);
    cePersonType->SetText(values[aifPersonType]);
    edDocNum->setText(values[aifDocNum]);
    edDocPart->setText(values[aifDocPart]);
    edAddInfo->setText(values[aifBase]);
    const std::pair<TBCDStringEdit*, TAddInfoField> quantities[] = {
        {edAOQuantity, aifAO}, {edAPQuantity, aifAP}, {edOBQuantity, aifOB}, {edIPQuantity, aifIP}};
    for (const auto& [edit, field] : quantities) {
        // A value that is no number leaves its edit empty.
        edit->clear();
        if (!values[field].isEmpty())
            edit->SetValue(values[field]);
    }
}

void TfrmAddInfo2::MarkMemo()
{
    // Marking comes before the read-only step, so whatever the checker does to the memo cannot
    // leave it editable in a read-only frame.
    CurrentCheckerToDest().MarkEdit(Memo);
    if (FReadOnly)
        SetControlListReadOnly({Memo}, true);
}
