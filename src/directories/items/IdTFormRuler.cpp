/*
 * Keeps the checks of four edits in step with what is typed. A text change in one of the three
 * alternatives runs UpdateChecks, which drops the old checks, declares new ones and marks the
 * form. FieldOf decides whether a check is tied to a field or to the control itself. The check
 * collection is held by reference and must outlive the ruler's use of it.
 */
#include "directories/items/IdTFormRuler.h"

#include "editing/checks/CheckCollection.h"
#include "editing/checks/ControlText.h"
#include "editing/controls/CodeEdit.h"
#include "coreui/ControlUtils.h"

#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

// The line edit whose text changes stand for the control's.
QLineEdit* TextEditOf(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        return line;
    if (auto* code = qobject_cast<TCodeEdit*>(edit))
        return code->Edit();
    // Any other widget is searched for a line edit inside it; null when there is none, and the
    // constructor then hooks nothing.
    return edit ? edit->findChild<QLineEdit*>() : nullptr;
}

} // namespace

TIdTFormRuler::TIdTFormRuler(QWidget* idEdit, QWidget* typeEdit, QWidget* organizationEdit, QWidget* schemeEdit,
                             TCheckCollection& checks, QWidget* form, bool readOnly)
    : FEdits{idEdit, typeEdit, organizationEdit, schemeEdit}, FChecks(checks), FForm(form), FReadOnly(readOnly),
      FIdCaptions{QStringLiteral("Идентификатор"), QStringLiteral("Тип идентификатора"),
                  QStringLiteral("Организация, ведущая справочник"), QStringLiteral("Наименование схемы кодировки")}
{
    // Starts at ieType because the identifier's own text has no influence on the checks.
    for (int i = ieType; i <= ieScheme; ++i)
        if (QLineEdit* line = TextEditOf(FEdits[i]))
            m_connections.push_back(QObject::connect(line, &QLineEdit::textChanged, [this] { UpdateChecks(); }));
    UpdateChecks();
}

TIdTFormRuler::~TIdTFormRuler()
{
    // The connections were made without a context object, so Qt does not cut them when the ruler
    // goes; a later text change would call into a destroyed ruler.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

QString TIdTFormRuler::FieldOf(int index) const
{
    auto* control = dynamic_cast<IDataControl*>(FEdits[index].data());
    return control ? control->DataField() : QString();
}

void TIdTFormRuler::AddCheck(int index, int checkType)
{
    const QString field = FieldOf(index);
    const auto type = TCustomCheckType(checkType);
    if (field.isEmpty())
        FChecks.AddCheck(FEdits[index], QString(), FIdCaptions[index], type);
    else
        FChecks.AddCheck(field, FIdCaptions[index], type);
}

void TIdTFormRuler::DeleteChecks(int index)
{
    FChecks.DelChecks(FieldOf(index), FEdits[index]);
}

void TIdTFormRuler::UpdateChecks()
{
    // Marking empties a disabled edit, which comes back here: the checks are
    // already what that text asks for.
    if (m_updating)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    // The old checks go first, otherwise an edit could hold a required and a disabled check at
    // once.
    for (int i = ieId; i <= ieScheme; ++i)
        if (FEdits[i])
            DeleteChecks(i);
    if (FEdits[ieId])
        AddCheck(ieId, ctRequired);
    QString all;
    for (int i = ieType; i <= ieScheme; ++i)
        all += CheckedControlText(FEdits[i]).trimmed();
    for (int i = ieType; i <= ieScheme; ++i) {
        if (!FEdits[i])
            continue;
        // With all three empty, each becomes required. With only the type filled, the type stays
        // required and the other two are disabled; clearing it makes all three required again.
        // Blanks count as empty.
        if (all.isEmpty() || !CheckedControlText(FEdits[i]).trimmed().isEmpty())
            AddCheck(i, ctRequired);
        else
            AddCheck(i, ctDisabled);
    }
    if (FForm)
        FChecks.MarkEdits(FForm, FReadOnly);
}

void TIdTFormRuler::ChangeIdCaption(int index, const QString& caption)
{
    if (index < ieId || index > ieScheme || FIdCaptions[index] == caption)
        return;
    FIdCaptions[index] = caption;
    const QString field = FieldOf(index);
    if (!field.isEmpty()) {
        FChecks.ChangeCheckCaption(field, caption);
        return;
    }
    // An unbound edit has no field to find its checks by, so they are matched by the control that
    // AddCheck passed.
    for (int i = 0; i < FChecks.Count(); ++i)
        if (auto* item = dynamic_cast<TCustomCheckItem*>(FChecks.GetCheck(i)); item && item->EditComponent() == FEdits[index])
            item->Caption = caption;
}
