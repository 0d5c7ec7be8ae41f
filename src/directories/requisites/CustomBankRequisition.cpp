/*
 * Keeps the required checks of a requisites frame in step with its row, and filters what is typed
 * into its edits. ResolveBlockChecks rewrites the frame's check collection, asking IsBlockEmpty
 * which way to go, while FixChanges carries typed text into the dataset. The key filters are plain
 * functions that InstallKeyFilter hangs on an edit through a TKeyFilter object. SyntaxCheckOnPage
 * brackets a frame's check with calls to the shared order checker, so the results can be given a
 * page afterwards.
 */
#include "directories/requisites/CustomBankRequisition.h"

#include "core/text/StrUtils.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QSet>
#include <QWidget>

TframeCustomBankRequisition::TframeCustomBankRequisition(QWidget* parent) : TFrameBaseTypeF(parent) {}

TframeCustomBankRequisition::~TframeCustomBankRequisition() = default;

void TframeCustomBankRequisition::ResolveBlockChecks()
{
    // The in-block checks are kept as declared: the required ones are made
    // afresh from them on every run, so the answer follows the row.
    TCheckCollection& checks = Checks();
    // Collected before anything is changed, because the deletions and additions below alter the
    // collection this loop walks by index.
    QList<QPair<QString, QString>> inBlock; // field, caption
    QSet<QString> seen;
    for (int i = 0; i < checks.Count(); ++i) {
        const auto* item = dynamic_cast<const TCustomCheckItem*>(checks.GetCheck(i));
        if (!item || item->CheckType != ctRequiredInBlock)
            continue;
        // Names are compared in lower case, so a field declared twice as "Bik" and "BIK" is taken
        // once, with the caption of its first check.
        const QString key = item->FieldName().toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        inBlock.append({item->FieldName(), item->Caption});
    }
    if (inBlock.isEmpty())
        return;
    // Goes before the emptiness test, so an emptied block ends with no required checks. Otherwise
    // a second run would also add a second one to each field.
    for (const auto& [field, caption] : inBlock)
        while (checks.GetCheckIndex(field, ctRequired) >= 0)
            checks.DelChecks(field, ctRequired);
    if (IsBlockEmpty())
        return;
    for (const auto& [field, caption] : inBlock)
        AddCheck(field, caption, ctRequired);
}

void TframeCustomBankRequisition::FixChanges()
{
    // All typed texts are taken first: starting the row's edit shows the row
    // again in every edit.
    QList<QPair<TkvbDBEdit*, QString>> typed;
    for (TkvbDBEdit* edit : findChildren<TkvbDBEdit*>())
        if (edit->isModified() && !edit->ReadOnly())
            typed.append({edit, edit->text()});
    for (const auto& [edit, text] : typed) {
        TField* field = GetControlField(edit);
        if (!field || field->ReadOnly())
            continue;
        TDataSet& dataSet = field->DataSet();
        // Only a browsing dataset is switched to editing; a row already being edited or inserted
        // goes on as it is.
        if (dataSet.State() == dsBrowse)
            dataSet.Edit();
        field->SetText(text);
        // Clears the mark that selected this edit, so a repeated call does not write the same text
        // again.
        edit->setModified(false);
    }
}

QString TframeCustomBankRequisition::RowText(const QString& field) const
{
    const TDataSet* dataSet = ds()->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return QString();
    const TField* f = dataSet->FindField(field);
    return f ? f->AsString().trimmed() : QString();
}

QChar SwiftCharKeyFilter(QChar key)
{
    static const QString allowed =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
    // Control characters pass without being listed: Backspace is 8, below the blank's 32. '@' is
    // 64 and not listed, so it gives 0.
    if (key.unicode() > u' ' && !allowed.contains(key))
        return QChar(0);
    return key;
}

namespace {

// Swallows the typed characters its function refuses. One per edit, owned by it.
class TKeyFilter : public QObject
{
public:
    TKeyFilter(QObject* parent, TKeyFilterFunc filter) : QObject(parent), m_filter(filter) {}
    TKeyFilterFunc m_filter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys without text, such as the arrows, skip the loop and pass. One refused character
            // drops the whole key press.
            for (const QChar c : text)
                if (m_filter(c).isNull())
                    return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

constexpr const char* kFilterName = "bankRequisiteKeyFilter";

} // namespace

void InstallKeyFilter(QWidget* edit, TKeyFilterFunc filter)
{
    if (!edit || !filter)
        return;
    // TKeyFilter has no Q_OBJECT, so its type alone does not tell it from other child objects; the
    // object name does.
    auto* keyFilter = edit->findChild<TKeyFilter*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly);
    if (keyFilter) {
        keyFilter->m_filter = filter;
        return;
    }
    keyFilter = new TKeyFilter(edit, filter);
    keyFilter->setObjectName(QLatin1String(kFilterName));
    edit->installEventFilter(keyFilter);
    // Covers the line edits that exist now, so the edit has to be fully built before its filter is
    // installed.
    for (QLineEdit* part : edit->findChildren<QLineEdit*>())
        part->installEventFilter(keyFilter);
}

void InstallNumericKeyFilter(QWidget* edit)
{
    InstallKeyFilter(edit, &NumericKeyFilter);
}

void InstallSwiftKeyFilter(QWidget* edit)
{
    InstallKeyFilter(edit, &SwiftCharKeyFilter);
}

bool SyntaxCheckOnPage(TFrameBaseTypeF& frame, int pageIndex)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    // What the frame reported before failing is the page's too; the
    // position is given back however the check ends.
    struct TForget
    {
        TOrderSyntaxChecker& checker;
        int pageIndex;
        ~TForget()
        {
            checker.ChangePageIndex(pageIndex);
            checker.ForgetErrorIndex();
        }
    } forget{checker, pageIndex};
    // The result is worked out before forget is destroyed, so the page index is set after the
    // frame has added its errors and before the remembered position is dropped.
    return frame.SyntaxCheck();
}
