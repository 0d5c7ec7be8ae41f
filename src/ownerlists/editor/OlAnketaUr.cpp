/*
 * Builds the data-bound edits for a legal entity's row and checks that row as a whole. Each edit
 * is given a field name here and no source. SyntaxCheck reads the row through the frame's own data
 * source, not from the edits, so it judges what the data set holds. The prepare and finish methods
 * switch that source off and on again and belong around a check as a pair.
 */
#include "ownerlists/editor/OlAnketaUr.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/AnketaRules.h"

#include <QFormLayout>

namespace {

// A length of 0 sets no limit and leaves the edit's own default; a positive one caps the typed
// text, so "inn" takes at most 10 characters.
TkvbDBEdit* UrEdit(QWidget* parent, const char* name, const char* field, int length)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(nullptr, QLatin1String(field));
    if (length > 0)
        edit->setMaxLength(length);
    return edit;
}

} // namespace

TfrmOlAnketaUr::TfrmOlAnketaUr(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmUr"));
    auto* rows = new QFormLayout(this);
    edShDtlCode = UrEdit(this, "edShDtlCode", "sh_dtl_code", 0);
    rows->addRow(QStringLiteral("Код клиента"), edShDtlCode);
    edShareholderCode = UrEdit(this, "edShareholderCode", "shareholder_code", 0);
    rows->addRow(QStringLiteral("Код клиента в списке"), edShareholderCode);
    mmName = new TDBMemo(this);
    mmName->setObjectName(QStringLiteral("mmName"));
    mmName->SetDataSource(nullptr, QStringLiteral("Name"));
    mmName->setMaximumHeight(44);
    rows->addRow(QStringLiteral("Полное наименование"), mmName);
    edTaxStatusCode = UrEdit(this, "edTaxStatusCode", "tax_status_code", 0);
    rows->addRow(QStringLiteral("Статус налогоплательщика"), edTaxStatusCode);
    edNonresidentType = UrEdit(this, "edNonresidentType", "nonresident_type", 0);
    rows->addRow(QStringLiteral("Тип нерезидента"), edNonresidentType);
    edOgrn = UrEdit(this, "edOgrn", "ogrn", 13);
    rows->addRow(QStringLiteral("ОГРН"), edOgrn);
    edInn = UrEdit(this, "edInn", "inn", 10);
    rows->addRow(QStringLiteral("ИНН"), edInn);
    edIin = UrEdit(this, "edIin", "iin", 6);
    rows->addRow(QStringLiteral("ИИН"), edIin);
    edKpp = UrEdit(this, "edKpp", "kpp", 9);
    rows->addRow(QStringLiteral("КПП"), edKpp);
    edOkpo = UrEdit(this, "edOkpo", "okpo", 8);
    rows->addRow(QStringLiteral("Код ОКПО"), edOkpo);
    edOkved = UrEdit(this, "edOkved", "okved", 0);
    rows->addRow(QStringLiteral("Код ОКВЭД"), edOkved);
    edShortName = UrEdit(this, "edShortName", "short_Name", 254);
    rows->addRow(QStringLiteral("Краткое наименование"), edShortName);
}

bool TfrmOlAnketaUr::SyntaxCheck()
{
    // The base result is the starting value, and the rules below can only turn it to false.
    bool result = TFrameBaseTypeF::SyntaxCheck();
    TDataSet* row = ds()->DataSet();
    // Without a current row there is nothing for the rules to read, so the base result stands.
    if (!row || !row->Active() || row->IsEmpty())
        return result;
    // A field the data set lacks reads as empty text, just as a blank one does after trimming.
    const auto text = [row](const char* field) {
        const TField* found = row->FindField(QLatin1String(field));
        return found ? found->AsString().trimmed() : QString();
    };
    for (const TAnketaError& error :
         LegalEntityAnketaErrors(text("tax_status_code"), text("nonresident_type"), text("iin"))) {
        // An error on "iin" is tied to the IIN edit; an error on any other field goes to the
        // non-resident type.
        QWidget* control = error.field == QLatin1String("iin") ? edIin : edNonresidentType;
        OrderSyntaxChecker().AddErrorInList(etError, error.text, -1, control);
        result = false;
    }
    return result;
}

// The source stays disabled until FinishSytaxCheck is called, so every path after this call has to
// reach it.
void TfrmOlAnketaUr::PrepareToSytaxCheck()
{
    ds()->SetEnabled(false);
}

void TfrmOlAnketaUr::FinishSytaxCheck()
{
    ds()->SetEnabled(true);
}
