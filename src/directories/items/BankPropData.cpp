#include "directories/items/BankPropData.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/RecordUtils.h"

namespace {

const QString kBankPropId = QStringLiteral("bank_prop_id");
const QString kBindingId = QStringLiteral("bank_prop_acc_id");

QString Text_BankPropData(const TDataSet& d, const QString& field)
{
    const TField* f = d.FindField(field);
    return f ? f->AsString().trimmed() : QString();
}

int Number(const TDataSet& d, const QString& field)
{
    const TField* f = d.FindField(field);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool Editing(const TDataSet& d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

// Lifts a dataset's filter for as long as it lives and puts it back: the
// current row is kept by the dataset itself; a row being edited is posted by
// the lifting (a batch query keeps it as a pending change) and edited again,
// marked changed when it was.
class TLiftedFilter
{
public:
    explicit TLiftedFilter(TDataSet& d) : m_d(d)
    {
        // A row being inserted and not yet posted would be dropped or written
        // by the lifting: its dataset is read as it shows.
        if (!d.Filtered() || d.State() == dsInsert)
            return;
        m_editing = Editing(d);
        m_modified = m_editing && d.Modified();
        m_d.DisableControls();
        m_lifted = true;
        try {
            m_d.SetFiltered(false);
        } catch (...) {
            Restore();
            throw;
        }
    }
    ~TLiftedFilter()
    {
        try {
            Restore();
        } catch (...) {
            // A destructor says nothing; the dataset is left as the failure left it.
        }
    }
    TLiftedFilter(const TLiftedFilter&) = delete;
    TLiftedFilter& operator=(const TLiftedFilter&) = delete;

private:
    void Restore()
    {
        if (!m_lifted)
            return;
        m_lifted = false;
        struct TEnable
        {
            TDataSet& d;
            ~TEnable() { d.EnableControls(); }
        } enable{m_d};
        m_d.SetFiltered(true);
        if (m_editing && !m_d.IsEmpty()) {
            m_d.Edit();
            if (m_modified) {
                // The editor asks the dataset whether its row changed: it still has.
                TField& key = m_d.FieldByName(kBindingId);
                key.SetValue(key.Value());
            }
        }
    }

    TDataSet& m_d;
    bool m_lifted = false;
    bool m_editing = false;
    bool m_modified = false;
};

} // namespace

std::vector<TBankPropKindRow> BankPropKindRows(TDataSet& bankProps)
{
    std::vector<TBankPropKindRow> rows;
    if (!bankProps.Active())
        return rows;
    TDataSetClone clone(bankProps);
    for (clone.First(); !clone.Eof(); clone.Next())
        rows.push_back({Number(clone, kBankPropId), Text_BankPropData(clone, QStringLiteral("currency_c"))});
    return rows;
}

std::vector<TBankPropBindingRow> AllBankPropBindingRows(TDataSet& bindings)
{
    std::vector<TBankPropBindingRow> rows;
    if (!bindings.Active())
        return rows;
    TLiftedFilter lifted(bindings);
    TDataSetClone clone(bindings);
    for (clone.First(); !clone.Eof(); clone.Next())
        rows.push_back({Number(clone, kBindingId), Number(clone, kBankPropId),
                        Text_BankPropData(clone, QStringLiteral("account_type")), Text_BankPropData(clone, QStringLiteral("account_code"))});
    return rows;
}

bool AccountBoundToOtherBankProp(const TBankPropDataSets& data, const QString& accountCode, const QString& accountType,
                                 const QString& currencyCode, int ignoredBindingId)
{
    if (!data.BankProps || !data.BankPropAccounts)
        return false;
    return AccountBoundToOtherBankProp(BankPropKindRows(*data.BankProps),
                                       AllBankPropBindingRows(*data.BankPropAccounts), accountCode, accountType,
                                       currencyCode, ignoredBindingId);
}

void TBankPropSnapshot::Save(const TBankPropDataSets& data)
{
    m_saved = false;
    m_bindings.clear();
    m_bindingFields.clear();
    if (!data.BankProps || !data.BankPropAccounts || !data.BankProps->Active() || data.BankProps->IsEmpty())
        return;
    m_bankProp = RecordToVarArray(*data.BankProps);
    TDataSet& bindings = *data.BankPropAccounts;
    if (bindings.Active()) {
        m_bindingFields = bindings.FieldNames();
        TDataSetClone clone(bindings);
        for (clone.First(); !clone.Eof(); clone.Next()) {
            QVariantList values;
            for (int i = 0; i < clone.FieldCount(); ++i)
                values << clone.Fields(i).Value();
            m_bindings.push_back(values);
        }
    }
    m_saved = true;
}

void TBankPropSnapshot::Restore(const TBankPropDataSets& data)
{
    if (!m_saved)
        return;
    m_saved = false;
    TDataSet& bindings = *data.BankPropAccounts;
    if (bindings.Active()) {
        bindings.Cancel();
        // From the first row: a cursor left at the end of one row reads as empty.
        bindings.First();
        DeleteAllRecords(bindings);
        for (const QVariantList& values : m_bindings) {
            bindings.Append();
            for (int i = 0; i < m_bindingFields.size() && i < values.size(); ++i)
                if (TField* field = bindings.FindField(m_bindingFields.at(i)))
                    field->SetValue(values.at(i));
            bindings.Post();
        }
        bindings.First();
    }
    TDataSet& bankProps = *data.BankProps;
    if (bankProps.Active() && !bankProps.IsEmpty())
        VarArrayToRecord(bankProps, m_bankProp);
}
