// The owner list in memory: loading a document, following masters, save
// points, cancelling and the all-or-nothing save.
#include "OwnerListModelSupport.h"

#include "core/Exceptions.h"
#include "core/data/DataSetClone.h"
#include "core/data/IndexList.h"
#include "core/data/KVBClientDataSet.h"

namespace {

// Fixture for the model as a whole: rows are written by SQL, loaded by constructing a TDBOrder62,
// changed in memory and compared there or in the tables. The tests rely on two views of each set.
// tbl() and the named accessors are editing cursors limited to the rows of the current master,
// while tblClone() walks the rows of every master.
class DBOrder62 : public OwnerListModelTest
{
protected:
    int AddOrder() { return AddDocument(QStringLiteral("ORDER")); }

    // Joins the keys in the set's own order, so a comparison checks the order too. The walk moves
    // the cursor to the end; on an editing cursor that also changes which row is current for the
    // sets below it.
    static QString Ids(TDataSet& set, const char* key)
    {
        QStringList ids;
        for (set.First(); !set.Eof(); set.Next())
            ids << set.FieldByName(QLatin1String(key)).AsString();
        return ids.join(QLatin1Char(','));
    }
};

TEST_F(DBOrder62, ADocumentWithoutListsLoadsEmpty)
{
    const int docId = AddOrder();
    TDBOrder62 order(docId);
    // Goes through the sets by number up to kOrder62SetCount, so a set added to the model is
    // checked here without a change to the test. Both views must be empty, since a row without a
    // master would show only in the clone.
    for (int set = 0; set < kOrder62SetCount; ++set) {
        SCOPED_TRACE(set);
        EXPECT_TRUE(order.tbl(set).IsEmpty());
        EXPECT_TRUE(order.tblClone(set).IsEmpty());
    }
    EXPECT_EQ(order.RegisterListType(), rltO62);
    EXPECT_FALSE(order.Modified());
    EXPECT_EQ(order.IndexList().GetIndex(QStringLiteral("doc_id")), docId);
    // The index list holds the key of the current row of each master. The document's id is known
    // from the constructor, while a set without a row reports -1.
    EXPECT_EQ(order.IndexList().GetIndex(QStringLiteral("ol_shareholder_id")), -1);
}

TEST_F(DBOrder62, AnAccountLoadsEveryListButOnlyItsShareholdersAndTheClonesSeeWhatTheMasterHides)
{
    const int docId = AddOrder();
    const THolderTree mine = AddHolderTree(docId, QStringLiteral("ACC-1"));
    const THolderTree other = AddHolderTree(docId, QStringLiteral("ACC-2"));
    const int second = AddHolder(mine.list, QStringLiteral("SH2"));

    TDBOrder62 one(docId, QStringLiteral("ACC-1"));
    // The account does not limit the lists: the list of ACC-2 is loaded as well, though its
    // shareholder is not.
    EXPECT_EQ(one.tblRegisterList().RecordCount(), 2);
    EXPECT_EQ(Ids(one.tblClone(o62Shareholders), "ol_shareholder_id"),
              QStringLiteral("%1,%2").arg(mine.holder).arg(second));
    // Each tree has a balance, so 1 and not 2 shows that the rows under a shareholder are left out
    // together with him.
    EXPECT_EQ(one.tblClone(o62SecBalances).RecordCount(), 1);
    EXPECT_EQ(one.tblClone(o62Phones).RecordCount(), 2);
    EXPECT_EQ(one.tblClone(o62PledgeePhones).RecordCount(), 1);

    TDBOrder62 all(docId);
    // The editing cursors show the current master's children only.
    ASSERT_TRUE(all.tblRegisterList().Locate(QStringLiteral("ol_register_id"), other.list));
    EXPECT_EQ(Ids(all.tblShareholders(), "ol_shareholder_id"), QString::number(other.holder));
    EXPECT_EQ(all.tblClone(o62Shareholders).RecordCount(), 3);
    // Only the list's cursor was moved. The shareholder and the balance followed it, and the index
    // list with them, without a further call.
    EXPECT_EQ(all.IndexList().GetIndex(QStringLiteral("ol_shareholder_id")), other.holder);
    EXPECT_EQ(all.IndexList().GetIndex(QStringLiteral("ol_sec_balance_id")), other.balance);
    // Down the tree to the pledgee's e-mail.
    EXPECT_EQ(all.tbl(o62BlockType).FieldByName(QStringLiteral("ol_block_type_id")).AsInteger(), other.blockType);
    // This set lies several masters below the list, so one row here proves that every step between
    // them followed.
    EXPECT_EQ(all.tbl(o62PledgeeEmails).RecordCount(), 1);
    EXPECT_EQ(all.tbl(o62StoragePlace).RecordCount(), 1);
    EXPECT_EQ(all.tbl(o62Frozen).FieldByName(QStringLiteral("blocked_category")).AsString(), QStringLiteral("FRZ"));
    // Quantities read back exactly, 17 digits and 14 decimals.
    EXPECT_EQ(all.tblSecBalances().FieldByName(QStringLiteral("total_quantity")).AsString(),
              QStringLiteral("12345678901234567.12345678901234"));
    // A list without shareholders shows none.
    all.AddRegisterList(rlcChange);
    // The list just added becomes the current one, so the editing cursors below it are empty
    // although the three shareholders are still loaded.
    EXPECT_TRUE(all.tblShareholders().IsEmpty());
    EXPECT_TRUE(all.tbl(o62PledgeeEmails).IsEmpty());
}

TEST_F(DBOrder62, ATransitDocumentReadsItsRestsByItsTransitVersion)
{
    const int docId = AddOrder();
    const int plain = AddOrder();
    // Makes a current transit version of the first document only; the insert returns its generated
    // id, which the register row and one of the rests refer to.
    const int transitId = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                                "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') "
                                                "returning tranzit_doc_id")
                                     .arg(docId))
                              .toInt();
    Exec(QStringLiteral("insert into pg_register_of_shareholders (tranzit_doc_id) values (%1)").arg(transitId));
    Exec(QStringLiteral("insert into ol_order62 (doc_id) values (%1), (%2)").arg(docId).arg(plain));
    // One id is read and the next two are counted up from it, because the three rests go in with a
    // single insert and a second reading before it would give the same number.
    const int restId = NextId(QStringLiteral("ol_order62_rest"), QStringLiteral("ol_order62_rest_id"));
    // The first rest has only the transit id and the second only the document's id. The transit
    // document must show the first alone, even though the second carries its doc_id; the plain
    // order has no transit version and reads by doc_id.
    Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, tranzit_doc_id, security_code) "
                        "values (%1, null, %2, 'BY-TRANSIT'), (%3, %4, null, 'BY-DOC'), (%5, %6, null, 'PLAIN')")
             .arg(restId)
             .arg(transitId)
             .arg(restId + 1)
             .arg(docId)
             .arg(restId + 2)
             .arg(plain));
    TDBOrder62 transit(docId);
    EXPECT_EQ(transit.RegisterListType(), rltRestr08);
    EXPECT_EQ(Ids(transit.tblOrderRest(), "security_code"), QStringLiteral("BY-TRANSIT"));
    TDBOrder62 order(plain);
    EXPECT_EQ(order.RegisterListType(), rltO62);
    EXPECT_EQ(Ids(order.tblOrderRest(), "security_code"), QStringLiteral("PLAIN"));
}

TEST_F(DBOrder62, ASavePointUndoesLaterChangesAndCancelDiscardsAll)
{
    const int docId = AddOrder();
    const THolderTree tree = AddHolderTree(docId);
    TDBOrder62 order(docId);
    auto& holders = order.tblShareholders();
    holders.Edit();
    holders.FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Before"));
    holders.Post();
    // One save point for each set, taken together. They are handed back as a whole, because the
    // sets depend on each other as master and detail. The name "Before" is posted first and so
    // lies inside the points.
    const QVector<int> points = order.SaveDataPoints();
    ASSERT_EQ(points.size(), kOrder62SetCount);
    holders.Edit();
    holders.FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("After"));
    holders.Post();
    // The shareholder is added before the list: a new list becomes current, and he would otherwise
    // be put under that one.
    order.AddShareholder(scAdd);
    order.AddRegisterList(rlcDelete);
    EXPECT_EQ(order.tblClone(o62Shareholders).RecordCount(), 2);

    order.RestoreDataToPoints(points);
    EXPECT_EQ(order.tblRegisterList().RecordCount(), 1);
    EXPECT_EQ(order.tblClone(o62Shareholders).RecordCount(), 1);
    // Read through the editing cursor, so it also shows that the original list is current again
    // and its shareholder visible, not merely present.
    ASSERT_EQ(order.tblShareholders().RecordCount(), 1);
    EXPECT_EQ(holders.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Before"));
    // Going back to the points does not go back to the loaded state: the name "Before" is older
    // than the points and still waits to be saved.
    EXPECT_TRUE(order.Modified());

    // Cancelling drops that change as well and returns to the name that was read from the
    // database.
    order.CancelChange();
    EXPECT_FALSE(order.Modified());
    EXPECT_EQ(holders.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Holder"));
    EXPECT_EQ(holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger(), tree.holder);
}

TEST_F(DBOrder62, DeletingAShareholderWithEverythingUnderHimAndSavingLeavesNoRow)
{
    const int docId = AddOrder();
    const THolderTree tree = AddHolderTree(docId);
    const int directoryOwner = tree.holder; // a directory person of the same id keeps his phone
    AddPhone(directoryOwner, QStringLiteral("DO"));
    // Asserted before the deletion, so that the zeros afterwards mean removed rows and not a tree
    // that had none.
    ASSERT_EQ(DocumentCounts(docId), QStringLiteral("1,1,1,1,2,1,1,1,1,1,1,1,1,1"));
    int events = 0;
    {
        // The inner scope ends this order before the tables are counted, and the second one
        // further down is loaded anew from what the save left.
        TDBOrder62 order(docId);
        order.OnShareholdersCountChange = [&events] { ++events; };
        order.DeleteShareholder();
        // The event comes with the deletion itself, before anything is saved, and once for the
        // shareholder, however many rows go with him.
        EXPECT_EQ(events, 1);
        EXPECT_TRUE(order.Modified());
        order.UpdateChange();
        EXPECT_FALSE(order.Modified());
    }
    // Only the list remains: deleting its last shareholder does not delete the list.
    EXPECT_EQ(DocumentCounts(docId), QStringLiteral("1,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    // Looked up by the id of the deleted parent, which also finds rows left behind without one.
    EXPECT_EQ(Count(QStringLiteral("ol_blocked where ol_sec_balance_id = %1").arg(tree.balance)), 0);
    EXPECT_EQ(Count(QStringLiteral("pg_emails where ol_blocked_id = %1").arg(tree.blockType)), 0);
    // Phones of different kinds of person can have the same person_id, so the deletion has to
    // compare person_type as well, or it would take the directory person's phone too.
    EXPECT_EQ(Count(QStringLiteral("phones where person_type = 'DO' and person_id = %1").arg(directoryOwner)), 1);

    // Nothing to delete: no event.
    TDBOrder62 order(docId);
    order.OnShareholdersCountChange = [&events] { ++events; };
    order.DeleteShareholder();
    EXPECT_EQ(events, 1);
}

TEST_F(DBOrder62, ARefusedRowLeavesTheDatabaseAsItWasAndEveryChangePending)
{
    const int docId = AddOrder();
    AddHolderTree(docId);
    // A snapshot of the tables before the order exists, to compare with after the refused save.
    const QString before = TableCounts();
    TDBOrder62 order(docId);
    // The save then holds both deletions that the database would accept and one row that it
    // refuses, so a save that stopped halfway would show in the counts.
    order.DeleteShareholder();
    order.AddShareholder(scAdd);
    auto& holders = order.tblShareholders();
    holders.Edit();
    // The set in memory accepts this text on Post(); it is the database that refuses it, so the
    // error appears only in UpdateChange().
    holders.FieldByName(QStringLiteral("shareholder_category")).SetValue(QStringLiteral("TOO-LONG"));
    holders.Post();
    try {
        order.UpdateChange();
        FAIL() << "saved";
    } catch (const Exception& e) {
        // The message starts with a fixed text and must name the table of the refused row, so that
        // the user's report tells where the save stopped.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Проблемы с обновлением CDS данных. \n"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("ol_shareholders"))) << e.message().toStdString();
    }
    EXPECT_EQ(TableCounts(), before);
    EXPECT_TRUE(order.Modified());
    EXPECT_EQ(order.tblClone(o62Shareholders).RecordCount(), 1);
    // The deletion of the balance is still pending. If the failed save had cleared it, the
    // repeated save would leave the old row in the table.
    EXPECT_EQ(order.tbl(o62SecBalances).ChangeCount(), 1);
    // Mended, the same changes go through.
    holders.Edit();
    holders.FieldByName(QStringLiteral("shareholder_category")).SetValue(QStringLiteral("ADD"));
    holders.Post();
    order.UpdateChange();
    // One list and one shareholder, the new one: the deletions and the addition both came through
    // on the second attempt.
    EXPECT_EQ(DocumentCounts(docId), QStringLiteral("1,1,0,0,0,0,0,0,0,0,0,0,0,0"));
}

TEST_F(DBOrder62, ARegistrationDocumentShowsTheGroupOfItsTypeAlsoAfterAChange)
{
    // Types of the depository's dictionaries in the active exchange version.
    for (const char* row : {"INDV,ZPSP", "LEGL,ZOGR", "INDV,ZBTH", "LEGL,ZBTH"}) {
        const QStringList parts = QString::fromLatin1(row).split(QLatin1Char(','));
        // The version is taken from the active PARTAD schema. If there is none, the select inserts
        // nothing and raises no error, which the count after the loop would reveal.
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "display_order, in_use, schema_type, version) select '%1', '%2', '%2', 'x', 1, 'Y', "
                            "'PARTAD', version from xml_schemas where schema_type = 'PARTAD' and isactive = 'Y' "
                            "limit 1")
                 .arg(parts[0], parts[1]));
    }
    ASSERT_EQ(Count(QStringLiteral("v_partad_dicts_all_version where kvb_code in ('ZPSP', 'ZOGR', 'ZBTH')")), 4);
    const int docId = AddOrder();
    const THolderTree tree = AddHolderTree(docId);
    // The type is used as the number too. The number stays as it is when a type is edited later,
    // so the rows can still be found by it.
    for (const char* type : {"ZPSP", "ZOGR", "ZBTH", "ZNON"})
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                            "doc_num) values (%1, %2, 'O2', '%3', '%3')")
                 .arg(NextId(QStringLiteral("person_reg_docs"), QStringLiteral("person_reg_doc_id")))
                 .arg(tree.holder)
                 .arg(QLatin1String(type)));
    const QString identity = QStringLiteral("Удостоверяющие документы");
    const QString registration = QStringLiteral("Свидетельства о регистрации и лицензии");
    struct Case
    {
        const char* number;
        const char* group;
        QString text;
    };
    // The document "77" comes with the holder tree and has no type. ZBTH is in both dictionaries
    // and must show INDV; ZNON is in neither and has no group.
    const Case loaded[] = {
        {"77", "", QString()}, // no type
        {"ZPSP", "INDV", identity},
        {"ZOGR", "LEGL", registration},
        {"ZBTH", "INDV", identity}, // a type of both dictionaries
        {"ZNON", "", QString()},
    };
    // The group of each row, as read and after the changes.
    const auto check = [](TDataSet& docs, const Case* cases, int count) {
        // An assertion that fails inside a lambda leaves only the lambda, so the test goes on
        // after check() with the failure recorded.
        ASSERT_EQ(docs.RecordCount(), count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(cases[i].number);
            ASSERT_TRUE(docs.Locate(QStringLiteral("doc_num"), QLatin1String(cases[i].number)));
            const TField& group = docs.FieldByName(QStringLiteral("doc_group"));
            EXPECT_EQ(group.AsString(), QLatin1String(cases[i].group));
            // The field holds the code of the group, while the display text is what is shown for
            // it; a row without a group has neither.
            EXPECT_EQ(group.DisplayText(), cases[i].text);
        }
    };
    // The document "77" gets ZOGR and moves to LEGL, ZPSP gets ZNON and loses its group, and ZNON
    // gets ZPSP and gains INDV. The other two are not touched, and NEW is appended with ZOGR.
    const Case changed[] = {
        {"77", "LEGL", registration}, {"ZPSP", "", QString()},        {"ZOGR", "LEGL", registration},
        {"ZBTH", "INDV", identity},   {"ZNON", "INDV", identity},     {"NEW", "LEGL", registration},
    };
    {
        TDBOrder62 order(docId);
        TKVBADOClientDataSet& docs = order.tbl(o62PersonRegDocs);
        EXPECT_EQ(docs.FieldByName(QStringLiteral("doc_group")).Size(), 4);
        check(docs, loaded, std::size(loaded));
        // The group follows the type changed in memory.
        const struct
        {
            const char* number;
            const char* type;
        } edits[] = {{"77", "ZOGR"}, {"ZPSP", "ZNON"}, {"ZNON", "ZPSP"}};
        for (const auto& edit : edits) {
            ASSERT_TRUE(docs.Locate(QStringLiteral("doc_num"), QLatin1String(edit.number)));
            docs.Edit();
            docs.FieldByName(QStringLiteral("doc_type")).SetValue(QLatin1String(edit.type));
            docs.Post();
        }
        docs.Append();
        docs.FieldByName(QStringLiteral("person_reg_doc_id")).SetValue(TDBOrder62::NewId(o62PersonRegDocs));
        // In memory the owner is ol_shareholder_id, while the table's column is person_id;
        // person_type tells whose id it is.
        docs.FieldByName(QStringLiteral("ol_shareholder_id")).SetValue(tree.holder);
        docs.FieldByName(QStringLiteral("person_type")).SetValue(QStringLiteral("O2"));
        docs.FieldByName(QStringLiteral("doc_type")).SetValue(QStringLiteral("ZOGR"));
        docs.FieldByName(QStringLiteral("doc_num")).SetValue(QStringLiteral("NEW"));
        docs.Post();
        // Checked before the save, so the groups can come only from the types changed in memory.
        check(docs, changed, std::size(changed));
        // The group is no column of the table: the save writes the rest.
        order.UpdateChange();
    }
    // Loaded afresh, the order finds the groups again from the saved types and must arrive at the
    // same rows.
    TDBOrder62 reread(docId);
    check(reread.tbl(o62PersonRegDocs), changed, std::size(changed));
}

TEST_F(DBOrder62, TheShareholdersCloneWalksThemByDirectoryCodeAccountAndCategory)
{
    const int docId = AddOrder();
    const THolderTree first = AddHolderTree(docId, QString(), QStringLiteral("B"));
    const THolderTree second = AddHolderTree(docId, QString(), QStringLiteral("A"));
    const struct
    {
        int list;
        const char* code;    // sh_dtl_code, "" for none
        const char* account; // account_code
        const char* category;
    } holders[] = {
        {first.list, "A", "ACC2", "ADD"},
        {second.list, "A", "ACC1", "DEL"},
        {first.list, "", "ACC9", "ADD"},
        {second.list, "A", "ACC1", "ADD"},
    };
    QList<int> ids;
    for (const auto& h : holders) {
        const int id = AddHolder(h.list, QStringLiteral("X"));
        // A first character of zero means an empty code, which is stored as null. The code is put
        // in already quoted because null must stand without quotes; the other two values get
        // theirs from the statement.
        Exec(QStringLiteral("update ol_shareholders set sh_dtl_code = %1, account_code = '%2', "
                            "shareholder_category = '%3' where ol_shareholder_id = %4")
                 .arg(*h.code ? Quoted(QLatin1String(h.code)) : QStringLiteral("null"), QLatin1String(h.account),
                      QLatin1String(h.category))
                 .arg(id));
        ids << id;
    }
    // Read in id order: B/ACC1/ADD, A/ACC1/ADD (second list), then the four above.
    const auto joined = [](const QList<int>& order) {
        QStringList texts;
        for (int id : order)
            texts << QString::number(id);
        return texts.join(QLatin1Char(','));
    };
    TDBOrder62 order(docId);
    EXPECT_EQ(order.tblClone(o62Shareholders).IndexName(), QStringLiteral("fs"));
    // The shareholder without a code comes first. Under A come ACC1 with ADD, ACC1 with DEL, then
    // ACC2, and B is last. second.holder and ids[3] agree in all three keys and stand in the order
    // of their ids.
    const QString fsOrder = joined({ids[2], second.holder, ids[3], ids[1], ids[0], first.holder});
    EXPECT_EQ(Ids(order.tblClone(o62Shareholders), "ol_shareholder_id"), fsOrder);

    // A pending change of the directory code moves the shareholder.
    ASSERT_TRUE(order.tblRegisterList().Locate(QStringLiteral("ol_register_id"), first.list));
    // The list has to be located first, because the editing cursor holds only the shareholders of
    // the current list and would not find him under another.
    ASSERT_TRUE(order.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), first.holder));
    order.tblShareholders().Edit();
    order.tblShareholders().FieldByName(QStringLiteral("sh_dtl_code")).SetValue(QStringLiteral("0"));
    order.tblShareholders().Post();
    // "0" sorts after the missing code and before "A", so first.holder moves from the last place
    // to the second, without a save or a reload.
    const QString moved = joined({ids[2], first.holder, second.holder, ids[3], ids[1], ids[0]});
    EXPECT_EQ(Ids(order.tblClone(o62Shareholders), "ol_shareholder_id"), moved);
}

TEST_F(DBOrder62, DestinationStrReadsTheCodeOfWhatWasWritten)
{
    TDBOrder62 order(AddOrder());
    // An order whose purpose has not been set gives an empty text.
    EXPECT_EQ(order.DestinationStr(), QString());
    // Each written after the one before: an unknown text does not keep the last purpose.
    const struct
    {
        const char* text;
        TO62Destination destination;
        const char* readBack;
    } cases[] = {{"AMND", o62dChange, "AMND"}, {"XYZ", o62dUnknown, ""}, {"REPL", o62dReplace, "REPL"},
                 {"repl", o62dUnknown, ""},     {"NEWM", o62dNew, "NEWM"},  {"", o62dUnknown, ""}};
    for (const auto& c : cases) {
        // The same order is used throughout, so XYZ after AMND must reset the purpose and not
        // leave it standing. The codes are compared by case: "repl" is unknown although REPL is
        // valid. An unknown text is not kept and reads back empty.
        order.SetDestinationStr(QLatin1String(c.text));
        EXPECT_EQ(order.Destination(), c.destination) << c.text;
        EXPECT_EQ(order.DestinationStr(), QLatin1String(c.readBack)) << c.text;
    }
}

} // namespace
