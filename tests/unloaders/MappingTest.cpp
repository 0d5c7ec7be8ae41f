#include "MappingTestSupport.h"

#include "xml/XMLDocHelper.h"

#include <gtest/gtest.h>

namespace {

const int Doc = 7001;

class MappingWalks : public MappingTest
{
protected:
    // A head row of the document with three parties, the second without a role.
    void FillDocument(int docId)
    {
        Exec(QStringLiteral("insert into t54_head (doc_id, title, note) values (%1, 'Заголовок', 'Конец');"
                            "insert into t54_party values (%2, %1, 'A', 'X'), (%3, %1, 'B', null), (%4, %1, 'C', 'Z');"
                            "insert into t54_acc values (%5, %2, 'ACC-A1'), (%6, %2, 'ACC-A2'), (%7, %4, 'ACC-C1')")
                 .arg(docId)
                 .arg(docId * 10 + 1)
                 .arg(docId * 10 + 2)
                 .arg(docId * 10 + 3)
                 .arg(docId * 100 + 1)
                 .arg(docId * 100 + 2)
                 .arg(docId * 100 + 3));
    }

    QString Unload(std::unique_ptr<TMapping> (MappingWalks::*tree)(TXMLDocHelper*, int, const QString&, bool),
                   const QString& path)
    {
        TXMLDocHelper doc;
        const std::unique_ptr<TMapping> root = (this->*tree)(&doc, Doc, path, true);
        WriteMapping(doc, *root, nullptr, Doc);
        return Text(doc);
    }

    void Load(std::unique_ptr<TMapping> (MappingWalks::*tree)(TXMLDocHelper*, int, const QString&, bool),
              const QString& path, const QString& xml, int docId)
    {
        TXMLDocHelper doc;
        doc.LoadFromString(xml);
        const std::unique_ptr<TMapping> root = (this->*tree)(&doc, docId, path, true);
        LoadMappingNode(*root, docId, doc.Root());
    }
};

using TTreeOf = std::unique_ptr<TMapping> (MappingWalks::*)(TXMLDocHelper*, int, const QString&, bool);

// The mapping kinds and their paths: a repeating element right below the
// parent's node is written "\Name"; the one-part path and a single mapping
// write every row into one element, later rows leaving what they lack (NULL)
// as the earlier rows wrote it. Every form loads one row per element.
TEST_F(MappingWalks, KindsAndPathsMakeOneElementPerRowOrOneForAll)
{
    const QString each = QStringLiteral("<Doc><Title>Заголовок</Title>"
                                        "<Pty role=\"X\"><Nm>A</Nm><Acct>ACC-A1</Acct><Acct>ACC-A2</Acct></Pty>"
                                        "<Pty><Nm>B</Nm></Pty>"
                                        "<Pty role=\"Z\"><Nm>C</Nm><Acct>ACC-C1</Acct></Pty>"
                                        "<Note>Конец</Note></Doc>");
    // one element: the rows' names and roles overwrite each other; the
    // accounts below it repeat
    const QString shared = QStringLiteral("<Doc><Title>Заголовок</Title>"
                                          "<Pty role=\"Z\"><Nm>C</Nm><Acct>ACC-A1</Acct><Acct>ACC-A2</Acct>"
                                          "<Acct>ACC-C1</Acct></Pty><Note>Конец</Note></Doc>");
    const struct
    {
        const char* kind;
        TTreeOf tree;
        const char* path;
        QString written;
    } cases[] = {
        {"multiple", &MappingWalks::Tree<TMultipleMap>, "\\Pty", each},
        {"multiple", &MappingWalks::Tree<TMultipleMap>, "Pty", shared},
        {"single", &MappingWalks::Tree<TSingleMap>, "Pty", shared},
    };
    FillDocument(Doc);
    int loaded = 8000;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.path);
        EXPECT_EQ(Unload(c.tree, QString::fromLatin1(c.path)), c.written);
        if (QLatin1String(c.kind) == QLatin1String("single"))
            continue;
        Load(c.tree, QString::fromLatin1(c.path), each, ++loaded);
        EXPECT_EQ(Column(QStringLiteral("select title || '/' || note from t54_head where doc_id = %1").arg(loaded)),
                  QStringLiteral("Заголовок/Конец"));
        EXPECT_EQ(Parties(loaded), QStringLiteral("A/X,B/-,C/Z"));
        EXPECT_EQ(Accounts(loaded), QStringLiteral("A:ACC-A1,A:ACC-A2,C:ACC-C1"));
    }
}

// A navigation mapping inserts nothing and reads none of its fields: its
// children load under its own key, whatever its key field would give.
TEST_F(MappingWalks, NavigationInsertsNothingAndItsChildrenLoad)
{
    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<Doc><Title>x</Title><Pty><Nm>A</Nm></Pty><Pty><Nm>B</Nm></Pty></Doc>"));
    TNavigationMap root(nullptr, QStringLiteral("Doc"), QStringLiteral("t54_head"));
    root.SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("doc_id"), QStringLiteral("T54_HEAD_ID")));
    root.AddField(std::make_shared<TStringField>(&doc, 0, QStringLiteral("Title"), QStringLiteral("title")));
    // two fields on one column would stop any mapping that reads its fields
    root.AddField(std::make_shared<TStringField>(&doc, 0, QStringLiteral("Note"), QStringLiteral("title")));
    auto* party = new TMultipleMap(&root, QStringLiteral("\\Pty"), QStringLiteral("t54_party"));
    party->SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("party_id"), QStringLiteral("T54_PARTY_ID")));
    party->SetForeignKey(std::make_shared<TForeignKeyField>(QStringLiteral("doc_id")));
    party->AddField(std::make_shared<TStringField>(&doc, 0, QStringLiteral("Nm"), QStringLiteral("name")));

    LoadMappingNode(root, Doc, doc.Root());

    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t54_head")).toInt(), 0);
    EXPECT_EQ(Parties(Doc), QStringLiteral("A/-,B/-"));
}

// Two fields on one column stop the load; the unload writes both.
TEST_F(MappingWalks, TwoFieldsOnOneColumnStopTheLoad)
{
    const auto tree = [](TXMLDocHelper* doc) {
        auto root = std::make_unique<TSingleMap>(nullptr, QStringLiteral("Doc"), QStringLiteral("t54_head"));
        root->SetPrimaryKey(std::make_shared<TStaticField>(QStringLiteral("doc_id"), Doc));
        root->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Title"), QStringLiteral("title")));
        root->AddField(std::make_shared<TStringField>(doc, 0, QStringLiteral("Note"), QStringLiteral("title")));
        return root;
    };
    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<Doc><Title>x</Title><Note>y</Note></Doc>"));
    EXPECT_THROW(LoadMappingNode(*tree(&doc), Doc, doc.Root()), EListError);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t54_head")).toInt(), 0);

    Exec(QStringLiteral("insert into t54_head (doc_id, title) values (%1, 'T')").arg(Doc));
    TXMLDocHelper written;
    WriteMapping(written, *tree(&written), nullptr, Doc);
    EXPECT_EQ(Text(written), QStringLiteral("<Doc><Title>T</Title><Note>T</Note></Doc>"));
}

// A NULL text writes no element, and an empty element loads as NULL.
TEST_F(MappingWalks, NullWritesNothingAndEmptyLoadsNull)
{
    Exec(QStringLiteral("insert into t54_head (doc_id, title, note) values (%1, null, 'N')").arg(Doc));
    TXMLDocHelper written;
    WriteMapping(written, *Tree(&written, Doc, QStringLiteral("\\Pty"), false), nullptr, Doc);
    EXPECT_EQ(Text(written), QStringLiteral("<Doc><Note>N</Note></Doc>"));

    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<Doc><Title/><Note>N</Note><Pty role=\"\"><Nm></Nm></Pty></Doc>"));
    LoadMappingNode(*Tree(&doc, Doc + 1, QStringLiteral("\\Pty"), false), Doc + 1, doc.Root());
    EXPECT_EQ(Column(QStringLiteral("select coalesce(title, 'NULL') || '/' || note from t54_head where doc_id = %1")
                         .arg(Doc + 1)),
              QStringLiteral("NULL/N"));
    EXPECT_EQ(Parties(Doc + 1), QStringLiteral("-/-"));
}

// Without the root's row nothing at all is written.
TEST_F(MappingWalks, NoRootRowWritesNothing)
{
    Exec(QStringLiteral("insert into t54_party values (1, %1, 'A', 'X')").arg(Doc));
    TXMLDocHelper doc;
    WriteMapping(doc, *Tree(&doc, Doc), nullptr, Doc);
    EXPECT_EQ(doc.Root(), nullptr);
}

// The copy gives every row new keys under the destination, the details
// following their new parents; a mapping that is not copyable is skipped
// with everything below it.
TEST_F(MappingWalks, CopyRenumbersRowsAndSkipsWhatIsNotCopyable)
{
    FillDocument(Doc);
    for (const bool copyable : {true, false}) {
        SCOPED_TRACE(copyable);
        const int destination = copyable ? 9001 : 9002;
        const std::unique_ptr<TMapping> root = Tree(nullptr, destination);
        root->FChildren.front()->FCopyable = copyable;
        CopyMapping(*root, Doc, destination);
        EXPECT_EQ(Column(QStringLiteral("select title || '/' || note from t54_head where doc_id = %1").arg(destination)),
                  QStringLiteral("Заголовок/Конец"));
        EXPECT_EQ(Parties(destination), copyable ? QStringLiteral("A/X,B/-,C/Z") : QString());
        EXPECT_EQ(Accounts(destination), copyable ? QStringLiteral("A:ACC-A1,A:ACC-A2,C:ACC-C1") : QString());
    }
    // the source keeps its rows, and the copies have keys of their own
    EXPECT_EQ(Parties(Doc), QStringLiteral("A/X,B/-,C/Z"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct party_id) from t54_party")).toInt(), 6);
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct acc_id) from t54_acc")).toInt(), 6);
}

// A mapping has one primary and one foreign key; its own primary key field
// may serve as its foreign key and is listed once.
TEST(MappingKeys, ASecondKeyIsAProgrammingError)
{
    TSingleMap map(nullptr, QStringLiteral("Doc"), QStringLiteral("t"));
    const IMappedFieldPtr key = std::make_shared<TStaticField>(QStringLiteral("doc_id"), 1);
    map.SetPrimaryKey(key);
    map.SetForeignKey(key);
    EXPECT_EQ(map.FFields.size(), 1);
    const IMappedFieldPtr other = std::make_shared<TStubField>(QStringLiteral("other_id"));
    try {
        map.SetPrimaryKey(other);
        ADD_FAILURE() << "a second primary key was taken";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The primary key field was assigned!"));
    }
    try {
        map.SetForeignKey(other);
        ADD_FAILURE() << "a second foreign key was taken";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The foreign key field was assigned!"));
    }
    EXPECT_EQ(map.FPrimaryKey, key);
    EXPECT_EQ(map.FFields.size(), 1);
}

} // namespace
