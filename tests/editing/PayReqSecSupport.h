#pragma once

// The reference data of the securities lines of payment requisites on the
// program's database: account types with and without payments by sections, a
// client's and a branch's accounts, income-payment groups, issuers and
// securities in roubles and dollars; messages are recorded.

#include "DialogAnswers.h"
#include "EditingTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "documents/reference/SecurityLookups.h"

#include <functional>

// Valid depo accounts: a client's whose type pays by sections, the same
// client's whose type does not, a branch's that pays by sections.
inline const QString kClientPayAccount = QStringLiteral("MS0000000011");
inline const QString kClientOtherAccount = QStringLiteral("MS0000000022");
inline const QString kBranchAccount = QStringLiteral("MS0000000033");
inline const QString kSection17 = QStringLiteral("00000000000000001");

class PayReqSecDatabaseTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClearIssuerCaches();
        Exec(QStringLiteral(
            "insert into account_types (account_type, description, f_payment) values ('TPAY', 'С выплатой', 1), "
            "('TOWN', 'Собственный', 0);"
            "insert into persons (person_code, short_name, is_client, is_entrustor) values "
            "('TCLI1', 'Клиент', 'Y', 'N'), ('TBR1', 'Филиал', 'N', 'Y');"
            "insert into accounts (account_code, person_code, account_type) values "
            "('MS0000000011', 'TCLI1', 'TPAY'), ('MS0000000022', 'TCLI1', 'TOWN'), ('MS0000000033', 'TBR1', 'TPAY');"
            "delete from security_type_07 where issue_type in ('1', '2', '5', '8', 'N9');"
            "insert into security_type_07 (issue_type, issue_name, in_use) values ('1', 'Акции', 'Y'), "
            "('2', 'Облигации', 'Y'), ('5', 'Паи', 'Y'), ('8', 'ГКО', 'Y'), ('N9', 'Прочие', 'Y');"
            "insert into issuers (person_code, short_name) values ('TISS1', 'Эмитент один'), "
            "('TISS2', 'Эмитент два');"
            "insert into securities (security_c, short_name, sec_type_07, issuer_code, face_currency, dc, isactive) "
            "values ('TSEC1', 'Акция рублёвая', '1', 'TISS1', 'RUB', 'KVB', 'Y'), "
            "('TSEC2', 'Акция долларовая', '1', 'TISS2', 'USD', 'KVB', 'Y'), "
            "('TSEC8', 'ГКО', '8', 'TISS1', 'RUB', 'KVB', 'Y'), "
            "('TSECN9', 'Прочая', 'N9', 'TISS1', 'RUB', 'KVB', 'Y'), "
            "('TSECNULL', 'Без группы', null, 'TISS1', 'RUB', 'KVB', 'Y')"));
    }

    void TearDown() override
    {
        ClearIssuerCaches();
        EditingDatabaseTest::TearDown();
    }

    // The lines of requisite 1 of document 990001 as the order page opens them,
    // after the rows "id, 'account', 'section'" are stored.
    std::unique_ptr<TKVBBatchQuery> Lines(const QStringList& rows = {})
    {
        for (const QString& row : rows)
            Exec(QStringLiteral("insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, depo_acc_c, "
                                "section_co) values (990001, 1, %1)")
                     .arg(row));
        auto lines = std::make_unique<TKVBBatchQuery>(db());
        lines->SetSQLText(QStringLiteral("select * from o07_pay_req_sec where doc_id = 990001 and pay_req_id = 1 "
                                         "order by pay_req_sec_id"));
        lines->Open();
        return lines;
    }

    static void SetField(TDataSet& rows, const QString& field, const QString& value)
    {
        if (rows.State() == dsBrowse)
            rows.Edit();
        rows.FieldByName(field).SetAsString(value);
    }

    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

// The document open in the edit window goes to the receiver.
class ReceiverDocument final : public IOpenDocParams
{
public:
    explicit ReceiverDocument(const QString& receiver)
    {
        m_params.SetPBNS(QStringLiteral("Receiver"), receiver);
        m_previous = SetOpenDocParams(this);
    }
    ~ReceiverDocument() override { SetOpenDocParams(m_previous); }
    ReceiverDocument(const ReceiverDocument&) = delete;
    ReceiverDocument& operator=(const ReceiverDocument&) = delete;

    TParamStore* GetOpenDocParamStore() override { return &m_params; }

private:
    TParamStore m_params;
    IOpenDocParams* m_previous = nullptr;
};
