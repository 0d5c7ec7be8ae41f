/*
 * Holds the behaviour shared by the questionnaire editors and the factory that picks an editor
 * class by person kind and format version. Field access goes by column name: the bound row is
 * preferred, and the controls are searched for captions and as a fallback for text. Checking runs
 * the declared checks and then the editor's own ValueChecks, and ReportError adds to the same
 * shared error list that decides the outcome. The factory prepares an editor before returning it.
 */
#include "directories/items/AnketaForms.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "coreui/ControlUtils.h"
#include "directories/items/AnketaEditors.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/EditControl.h"

#include <QDialog>

TfrmDirectoryItemAnketa::TfrmDirectoryItemAnketa(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Анкета"));
    // Whatever closes the dialog, the caller learns whether it was OK.
    connect(this, &QDialog::finished, this, [this](int result) { FMustSave = result == QDialog::Accepted; });
}

TfrmDirectoryItemAnketa::~TfrmDirectoryItemAnketa() = default;

void TfrmDirectoryItemAnketa::RefreshColors() {}

void TfrmDirectoryItemAnketa::SetPersonType(TAnketPersonType PersonType, TAnketType AnketType)
{
    Q_UNUSED(AnketType);
    FPersonType = PersonType;
}

// Passes when the shared error list has not changed in length, so errors already listed do not
// fail this form: 2 before and 2 after is a pass, 2 before and 3 after a failure. ValueChecks must
// therefore report through that list to have any effect.
bool TfrmDirectoryItemAnketa::SyntaxCheck()
{
    const int before = OrderSyntaxChecker().ListError().Count();
    Checks().CheckAll(this);
    ValueChecks();
    return OrderSyntaxChecker().ListError().Count() == before;
}

void TfrmDirectoryItemAnketa::ReportError(QWidget* Control, const QString& Text)
{
    OrderSyntaxChecker().AddErrorInList(etError, Text, kNoPage, Control);
}

// Returns the first bound control whose column matches, ignoring case, or null when none does.
QWidget* TfrmDirectoryItemAnketa::FieldControl(const QString& Column) const
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        const auto* data = dynamic_cast<const IDataControl*>(widget);
        if (data && data->DataField().compare(Column, Qt::CaseInsensitive) == 0)
            return widget;
    }
    return nullptr;
}

QString TfrmDirectoryItemAnketa::FieldText(const QString& Column) const
{
    // The bound edits write the row when they are left, so the row is what
    // the user has given; a control without a column shows its own text.
    TDataSet* ds = DataSource()->DataSet();
    // A column found in the active row decides the result even when its value is empty; the
    // control is not asked then.
    if (ds && ds->Active())
        if (TField* field = ds->FindField(Column))
            return field->AsString().trimmed();
    // The cast of a null control is null too, so an unknown column ends as an empty string.
    if (const auto* edit = dynamic_cast<const IEditControl*>(FieldControl(Column)))
        return edit->ShownText().trimmed();
    return {};
}

bool TfrmDirectoryItemAnketa::SetFieldText(const QString& Column, const QString& Text)
{
    TDataSet* ds = DataSource()->DataSet();
    if (!ds || !ds->CanModify() || ds->IsEmpty())
        return false;
    TField* field = ds->FindField(Column);
    if (!field)
        return false;
    // Only a browsing row is switched to editing; one already being edited or inserted keeps its
    // state. Nothing is posted here, so the change stays pending.
    if (ds->State() == dsBrowse)
        ds->Edit();
    field->SetAsString(Text);
    return true;
}

QString TfrmDirectoryItemAnketa::FieldCaption(const QString& Column) const
{
    if (QWidget* control = FieldControl(Column))
        return control->toolTip();
    return Column;
}

// Replaces the required checks of the managed columns only. With Managed A, B and Required b, C, A
// loses its check, B gets a fresh one and C is ignored.
void TfrmDirectoryItemAnketa::SetRequiredFields(const QStringList& Managed, const QStringList& Required)
{
    for (const QString& column : Managed) {
        // A column may carry several required checks, so they are removed until none is left and
        // repeated calls do not pile up.
        while (Checks().CheckIsDefine(column, ctRequired))
            Checks().DelChecks(column, ctRequired);
        if (Required.contains(column, Qt::CaseInsensitive))
            AddRequiredCheck(column, FieldCaption(column));
    }
    MarkEdits();
}

namespace {

// Prepare runs after the constructor has finished, so virtual calls made from it reach T's
// overrides. The parent owns the form; with a null parent the caller must delete it.
template <class T>
TfrmDirectoryItemAnketa* Make(QWidget* parent)
{
    auto* form = new T(parent);
    form->Prepare();
    return form;
}

} // namespace

TfrmDirectoryItemAnketa* CreateAnketaForm(TAnketType Kind, int Version, QWidget* parent)
{
    switch (Kind) {
    case atJuri:
        switch (Version) {
        case 1: return Make<TfrmDirectoryItemAnketaJ>(parent);
        case 2: return Make<TfrmDirectoryItemAnketaJV2>(parent);
        // Format 3 opens the J4 class; J3 serves only as its base.
        case 3: return Make<TfrmDirectoryItemAnketaJ4>(parent);
        case 4:
        case 5: return Make<TfrmDirectoryItemAnketaJ5>(parent);
        default:
            throw Exception(QStringLiteral("Версия анкеты (%1) юридического лица не определена").arg(Version));
        }
    case atPhys:
        switch (Version) {
        case 1:
        case 2:
        // Formats 1 to 3 share one editor, which checks by FormatVersion 2.
        case 3: return Make<TfrmDirectoryItemAnketaIV2>(parent);
        case 4: return Make<TfrmDirectoryItemAnketaIV3>(parent);
        case 5: return Make<TfrmDirectoryItemAnketaIV4>(parent);
        default:
            throw Exception(QStringLiteral("Ошибочная версия анкеты (%1) физического лица").arg(Version));
        }
    case atJuriClr:
        if (Version >= 1 && Version <= 5)
            return Make<TfrmDirectoryItemAnketaJClr1>(parent);
        throw Exception(
            QStringLiteral("Ошибочная версия анкеты (%1) юридического лица клиента участника клиринга").arg(Version));
    case atPhysClr:
        if (Version >= 1 && Version <= 4)
            return Make<TfrmDirectoryItemAnketaIClr1>(parent);
        if (Version == 5)
            return Make<TfrmDirectoryItemAnketaIClr2>(parent);
        throw Exception(
            QStringLiteral("Ошибочная версия анкеты (%1) физического лица клиента участника клиринга").arg(Version));
    }
    // Reached only by a Kind outside the four enumerators, since each case returns or throws.
    throw Exception(QStringLiteral("Не определен тип анкеты лица!"));
}

// Gives the same classes as CreateAnketaForm does for version 5, so a new format means changing
// both.
TfrmDirectoryItemAnketa* CreateCurrentAnketaForm(TAnketType Kind, QWidget* parent)
{
    switch (Kind) {
    case atJuri: return Make<TfrmDirectoryItemAnketaJ5>(parent);
    case atPhys: return Make<TfrmDirectoryItemAnketaIV4>(parent);
    case atJuriClr: return Make<TfrmDirectoryItemAnketaJClr1>(parent);
    case atPhysClr: return Make<TfrmDirectoryItemAnketaIClr2>(parent);
    }
    throw Exception(QStringLiteral("Не определен тип анкеты лица!"));
}
