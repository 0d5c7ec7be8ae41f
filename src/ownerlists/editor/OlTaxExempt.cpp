/*
 * Configures a grid of tax-exemption grounds and supplies a display name where a row has no
 * narrative of its own. SetDataSet loads the TAXD names, then hangs a handler on the narrative
 * field that passes the row's two values to NarrativeText. FBound remembers the data set so that
 * the destructor can take the handler, which captures this list, off again. SyntaxCheck runs the
 * base check while a shared switch is on.
 */
#include "ownerlists/editor/OlTaxExempt.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "directories/items/TaxExemptionItem.h"

namespace {

const QString kNarrative = QStringLiteral("narrative");

// The owner-list mode of the item editor for the length of a check.
class TTaxExemptCheckMode
{
public:
    TTaxExemptCheckMode() { SetOwnerListTaxExemptCheckRunning(true); }
    // Sets false instead of restoring an earlier value, so scopes must not be nested: the inner
    // one would end the mode for the outer one.
    ~TTaxExemptCheckMode() { SetOwnerListTaxExemptCheckRunning(false); }
    TTaxExemptCheckMode(const TTaxExemptCheckMode&) = delete;
    TTaxExemptCheckMode& operator=(const TTaxExemptCheckMode&) = delete;
};

} // namespace

TfrmOlTaxExempt::TfrmOlTaxExempt(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOlTaxExempt"));
    SetLabelCaption(QStringLiteral("Основания для налоговых льгот"));
    SetIDFieldName(QStringLiteral("ol_tax_exempt_id"));
    SetEditDialogClass(DirectoryItemClassOf<TfrmTaxExemptionItem>());
    AddColumn(QStringLiteral("tax_document_type_code"), QStringLiteral("Тип документа"), ftString, 20);
    AddColumn(kNarrative, QStringLiteral("Наименование типа документа"), ftString, 40);
    AddColumn(QStringLiteral("comment"), QStringLiteral("Комментарий"), ftString, 40);
}

TfrmOlTaxExempt::~TfrmOlTaxExempt()
{
    // The handler of the document's field must not outlive the list.
    if (FBound)
        if (TField* narrative = FBound->FindField(kNarrative))
            narrative->OnGetText = nullptr;
}

QString TfrmOlTaxExempt::NarrativeText(const QString& narrative, const QString& documentType) const
{
    // The code is trimmed because the keys were trimmed on loading: "21 " finds "21". An unknown
    // code gives an empty string.
    return narrative.isEmpty() ? FTaxDocNames.value(documentType.trimmed()) : narrative;
}

void TfrmOlTaxExempt::SetDataSet(TDataSet* DataSet)
{
    // An empty hash stands for "not read yet", so later bindings reuse the names, while a query
    // that returned no rows is run again.
    if (FTaxDocNames.isEmpty()) {
        std::unique_ptr<TKVBQuery> names = OpenParamQuery(
            QStringLiteral("select kvb_code, display_value from v_partad_dicts where partad_dict_id = 'TAXD' "
                           "order by display_order"),
            {});
        for (; !names->Eof(); names->Next())
            FTaxDocNames.insert(names->FBNS(QStringLiteral("kvb_code")).trimmed(),
                                names->FBNS(QStringLiteral("display_value")));
    }
    // Stored even when null, so unbinding also stops the destructor from touching the former data
    // set.
    FBound = DataSet;
    if (DataSet)
        if (TField* narrative = DataSet->FindField(kNarrative))
            narrative->OnGetText = [this](const TField& field, bool) {
                // Looked up through the field's own data set on each call, so the type belongs to
                // the row being displayed.
                const TField* type = field.DataSet().FindField(QStringLiteral("tax_document_type_code"));
                return NarrativeText(field.AsString(), type ? type->AsString() : QString());
            };
    TfrmCustomList::SetDataSet(DataSet);
}

void TfrmOlTaxExempt::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The base goes first because it receives the pointer by reference and may change it; the cast
    // must see the final editor. A null or differently typed editor is left alone.
    TfrmCustomList::UpdateEditDialog(editor);
    if (auto* item = qobject_cast<TfrmTaxExemptionItem*>(editor))
        item->InitializeForOrder62();
}

bool TfrmOlTaxExempt::SyntaxCheck()
{
    // Must be a named local: it lives until the base result has been computed, whereas a temporary
    // would end the mode at this line.
    TTaxExemptCheckMode mode;
    return TfrmCustomList::SyntaxCheck();
}
