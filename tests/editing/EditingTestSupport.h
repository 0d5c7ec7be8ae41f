#pragma once

#include "core/data/DU.h"
#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "editing/CheckToDestination.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/ports/OpenDocParams.h"

#include "ChainTemplates.h"
#include "ThreadModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "QStringPrinter.h"

// The checks of the editing framework on the program's copy of the current
// database, in a transaction rolled back at the end, with the calling
// thread's module on it, an empty error list and no destination checker.
class EditingDatabaseTest : public ChainDatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }

    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module.emplace(db());
        FreeCheckerToDest();
        OrderSyntaxChecker().BeginChecking();
    }

    void TearDown() override
    {
        FreeCheckerToDest();
        OrderSyntaxChecker().BeginChecking();
        m_module.reset();
        ChainDatabaseTest::TearDown();
    }

    // The texts reported so far, each followed by its page index as " @<page>".
    static QStringList Reported()
    {
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << QStringLiteral("%1 @%2").arg(info.Description).arg(info.PageIndex);
        return texts;
    }

    // A destination of the test's own with its stored rule codes.
    void AddDestination(const QString& id, const QString& onlyDepon, const QString& unique, const QString& currency,
                        const QString& useDest = QStringLiteral("Y"))
    {
        Exec(QStringLiteral("insert into o_dest_types (dest_type_id, destination_name, use_dest, allow_only_depon, "
                            "unique_property, allow_currency) values ('%1', 'test', '%2', '%3', '%4', '%5') "
                            "on conflict (dest_type_id) do update set use_dest = excluded.use_dest, "
                            "allow_only_depon = excluded.allow_only_depon, unique_property = excluded.unique_property, "
                            "allow_currency = excluded.allow_currency")
                 .arg(QString(id).replace(QLatin1Char('\''), QStringLiteral("''")), useDest, onlyDepon, unique,
                      currency));
    }

    // Entries of the depository's dictionaries, the rows given as SQL value
    // lists of "partad_dict_id, kvb_code, partad_code, display_value,
    // partad_name, fixed_name, display_order, in_use, schema_type, version";
    // the general set of formats (PARTAD FRD_11_01) is made active for them
    // when no active one is there.
    void AddPartadDicts(const QStringList& rows)
    {
        Exec(QStringLiteral(
                 "insert into xml_schemas (xml_schema_id, schema_type, version, isactive) select 990001, 'PARTAD', "
                 "'FRD_11_01', 'Y' where not exists (select 1 from xml_schemas where schema_type = 'PARTAD' "
                 "and version = 'FRD_11_01' and isactive = 'Y');"
                 "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, partad_name, "
                 "fixed_name, display_order, in_use, schema_type, version) values %1")
                 .arg(rows.join(QStringLiteral(", "))));
    }

private:
    std::optional<ScopedThreadModule> m_module;
};

// A client dataset made in memory with text fields but pay_req_id (an
// integer), fixing_date (a date) and the rows given in field order.
inline std::unique_ptr<TKVBClientDataSet> MakeDataSet(const QStringList& fields,
                                                      const std::vector<QVariantList>& rows = {})
{
    auto dataSet = std::make_unique<TKVBClientDataSet>();
    for (const QString& name : fields) {
        TFieldDef def;
        def.name = name;
        def.type = name == QLatin1String("pay_req_id") ? ftInteger
                   : name == QLatin1String("fixing_date") ? ftDate
                                                           : ftString;
        def.size = 40;
        dataSet->FieldDefs().push_back(def);
    }
    dataSet->CreateDataSet();
    for (const QVariantList& row : rows) {
        dataSet->Append();
        for (int i = 0; i < row.size(); ++i)
            dataSet->Fields(i).SetValue(row.at(i));
        dataSet->Post();
    }
    dataSet->First();
    return dataSet;
}

inline const QStringList kPayReqFields{QStringLiteral("pay_req_id"), QStringLiteral("currency_c"),
                                       QStringLiteral("bank_bic"),   QStringLiteral("pay_accoun"),
                                       QStringLiteral("ow_acc"),     QStringLiteral("ow_b_swift")};
inline const QStringList kPayReqSecFields{QStringLiteral("pay_req_id"), QStringLiteral("sec_type_07"),
                                          QStringLiteral("issuer_code"), QStringLiteral("security_c"),
                                          QStringLiteral("depo_acc_c"), QStringLiteral("section_co")};

// A document open in the edit window with its initiator, or of a schema
// type and version, while it lives.
class OpenDocument final : public IOpenDocParams
{
public:
    explicit OpenDocument(const QString& initiator)
    {
        m_params.SetPBNS(QStringLiteral("Initiator"), initiator);
        m_previous = SetOpenDocParams(this);
    }
    OpenDocument(const QString& schemaType, const QString& version)
    {
        m_params.SetPBNS(QStringLiteral("SchemaType"), schemaType);
        m_params.SetPBNS(QStringLiteral("Version"), version);
        m_previous = SetOpenDocParams(this);
    }
    ~OpenDocument() override { SetOpenDocParams(m_previous); }
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;

    TParamStore* GetOpenDocParamStore() override { return &m_params; }

private:
    TParamStore m_params;
    IOpenDocParams* m_previous = nullptr;
};
