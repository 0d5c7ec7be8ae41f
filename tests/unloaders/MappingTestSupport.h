#pragma once

#include "../xmldocs/XmlDocsTestSupport.h"

#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "unloaders/mapping/LookupFields.h"
#include "unloaders/mapping/Mapping.h"
#include "unloaders/mapping/MappingWalks.h"
#include "xml/XMLDocHelper.h"

#include <QRegularExpression>

#include <memory>

// Small tables of the tests' own on a copy of the chain's database, with the
// program's counters: a head row per document (t54_head), its parties
// (t54_party) and the parties' accounts (t54_acc).
class MappingTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("create table t54_head (doc_id integer primary key, title varchar(40), note varchar(40), "
                            "amount numeric(18, 4));"
                            "create table t54_party (party_id integer primary key, doc_id integer, name varchar(40), "
                            "role varchar(10));"
                            "create table t54_acc (acc_id integer primary key, party_id integer, account varchar(20))"));
    }

    // The head mapping of the document: its title and note, its parties as
    // the kind K at the path (before the note), each with its accounts.
    template <class K = TMultipleMap>
    std::unique_ptr<TMapping> Tree(TXMLDocHelper* doc, int docId, const QString& partyPath = QStringLiteral("\\Pty"),
                                   bool withAccounts = true)
    {
        auto head = std::make_unique<TSingleMap>(nullptr, QStringLiteral("Doc"), QStringLiteral("t54_head"));
        head->SetPrimaryKey(std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId));
        head->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Title"), QStringLiteral("title")));
        head->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Note"), QStringLiteral("note")));
        auto* party = new K(head.get(), QStringList{QStringLiteral("Note")}, partyPath, QStringLiteral("t54_party"));
        party->SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("party_id"),
                                                                         QStringLiteral("T54_PARTY_ID")));
        party->SetForeignKey(std::make_shared<TForeignKeyField>(QStringLiteral("doc_id")));
        party->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Nm"), QStringLiteral("name")));
        party->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("role"), QString(),
                                                       QStringLiteral("role")));
        if (withAccounts) {
            auto* acc = new TMultipleMap(party, QStringLiteral("\\Acct"), QStringLiteral("t54_acc"));
            acc->SetPrimaryKey(
                std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("acc_id"), QStringLiteral("T54_ACC_ID")));
            acc->SetForeignKey(std::make_shared<TForeignKeyField>(QStringLiteral("party_id")));
            acc->AddField(std::make_shared<TStringField>(doc, 0, QString(), QStringLiteral("account")));
        }
        return head;
    }

    // The parties of a document: "name/role" each, in the order of their ids, NULL as "-".
    QString Parties(int docId)
    {
        return Column(QStringLiteral("select coalesce(name, '-') || '/' || coalesce(role, '-') from t54_party "
                                     "where doc_id = %1 order by party_id")
                          .arg(docId));
    }

    // The accounts of a document's parties: "party name:account", in the order of their ids.
    QString Accounts(int docId)
    {
        return Column(QStringLiteral("select p.name || ':' || a.account from t54_acc a join t54_party p "
                                     "on p.party_id = a.party_id where p.doc_id = %1 order by a.acc_id")
                          .arg(docId));
    }

    // The document as text, without the declaration.
    static QString Text(TXMLDocHelper& doc)
    {
        QString text = doc.AsString();
        if (text.startsWith(QLatin1String("<?xml")))
            text = text.mid(text.indexOf(QLatin1String("?>")) + 2);
        static const QRegularExpression between(QStringLiteral(">\\s+<"));
        return text.replace(between, QStringLiteral("><")).trimmed();
    }
};

// A row of literal values ("select ... as column ..."), read as the walks read rows.
class LiteralRow
{
public:
    explicit LiteralRow(const QString& select) { m_pool.Open(select, {}); }
    const TDataSet& Row() const { return m_pool.Query(); }

private:
    TPooledQuery m_pool;
};
