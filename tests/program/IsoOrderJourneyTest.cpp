// The identification verification request and the tax disclosure order through
// the program as InstallProgram() installs it: each is loaded from its file
// into the list of its category and copied without the order it refers to; a
// refused load leaves the tables as they were.
#include "ProgramWalkSupport.h"

#include "core/Exceptions.h"
#include "documents/manager/DocManager.h"

#include "EditWindowAnswers.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Helpers for orders that exist as fixture files: they prepare the file, find the category that
// lists its type, load and copy it through DocManager, and give table contents back as text that
// can be compared in one line.
class IsoOrderWalk : public ProgramWalk
{
protected:
    // The fixture's file in the program's folder, dated today: the list shows
    // the days of its period only.
    QString Fixture(const char* name)
    {
        QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/iso_orders/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        QString text = QString::fromUtf8(file.readAll());
        // Each date of the form 2020-05-01 is replaced, wherever it stands; in a timestamp the
        // time after it stays. Tests must therefore not expect a date from the fixture.
        text.replace(QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2}")), QDate::currentDate().toString(Qt::ISODate));
        // The changed text goes to a file of its own, so the fixture itself stays as it is.
        return Write(QLatin1String(name), text.toUtf8());
    }

    // The first category whose list shows orders of the descriptor's type.
    int Category(int orderDescId)
    {
        // The smallest matching id is taken, and 0 when no category lists the type, which the
        // tests rule out before they load anything.
        return Scalar(QStringLiteral("select coalesce(min(cc.doc_category_id), 0) from doc_category_doc_type_codes cc "
                                     "join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id "
                                     "join order_descriptors od on od.order_type_id = r.order_type_id "
                                     "where od.order_desc_id = %1")
                          .arg(orderDescId))
            .toInt();
    }

    QString Column(const QString& sql)
    {
        // Joins the values of a one-column query with commas, sorted as text, so the order of the
        // rows does not matter: 9 and 10 give "10,9". No rows give an empty string. string_agg
        // leaves nulls out, so a row built with || from a null part disappears from the result.
        return Scalar(QStringLiteral("select coalesce(string_agg(x.v::text, ',' order by x.v::text), '') from (%1) x(v)").arg(sql))
            .toString();
    }

    // The order loaded from its file as "Загрузить" loads it, made the list's
    // current document in its category, and its copy.
    struct TLoadedCopied
    {
        // Stays 0 when the load made no document, or when the list did not make it current.
        int loaded = 0;
        // Stays 0 when the copy made no document or was not reached.
        int copied = 0;
    };
    // Each step needs the one before it, so the walk ends at the first that fails and the zeros
    // left in the result tell the test how far it came.
    TLoadedCopied LoadSelectAndCopy(const QString& file, int category)
    {
        TLoadedCopied made;
        Walk([&](TfrmMain& window) {
            const int before = LastDocId();
            DocManager().LoadOrderFile(file);
            if (LastDocId() == before)
                return;
            TfrmMainView* view = window.ActiveListView();
            if (!view)
                return;
            // The category is given along with the id, because the copy is to start from the
            // document as the list of its own category shows it.
            view->SetPosition(LastDocId(), category);
            QTest::qWait(400); // the cursor rests: the document becomes current
            if (view->CurrentDocID() != LastDocId())
                return;
            made.loaded = LastDocId();
            EXPECT_TRUE(DocManager().CopyDoc(made.loaded));
            // The copy is recognised by a newer last id, so a CopyDoc() that returns true without
            // storing a document still leaves 0.
            made.copied = LastDocId() > made.loaded ? LastDocId() : 0;
        });
        return made;
    }

    // Every table a load of the two kinds writes, as one text.
    QString Written()
    {
        // Each table becomes its row count and an MD5 of its rows sorted as text, so a changed
        // value shows as well as an added row, while physical order does not. An empty table gives
        // "0:". A kind that writes further tables needs them added to this list.
        QStringList digests;
        for (const char* table : {"documents", "orders", "tax_orders", "tax_order_details", "tax_related_orders",
                                  "iso_ident_verification_request", "iso_ident_verif_related_orders"})
            digests << Scalar(QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(x::text, ',' order by "
                                             "x::text)), '') from %1 x")
                                  .arg(QLatin1String(table)))
                           .toString();
        return digests.join(QLatin1Char('|'));
    }
};

TEST_F(IsoOrderWalk, AVerificationRequestIsLoadedIntoItsListAndCopiedWithoutItsRelatedMessage)
{
    EditWindowAnswers editWindow;
    // 272 is the order_desc_id of the request, which the loaded order is checked for below.
    const int category = Category(272);
    ASSERT_GT(category, 0);
    const int before = LastDocId();
    const auto made = LoadSelectAndCopy(Fixture("ac023.xml"), category);
    ASSERT_GT(made.loaded, before) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(made.loaded)).toInt(), 272);
    // The three columns are compared as one joined string, which also proves that there is exactly
    // one row with them.
    EXPECT_EQ(Column(QStringLiteral("select registration_num || '/' || doc_type || '/' || LEI_code from "
                                    "iso_ident_verification_request where doc_id = %1")
                         .arg(made.loaded)),
              QStringLiteral("1027700000001/OGRN/253400JT3MQWNDKMJE44"));
    EXPECT_EQ(Column(QStringLiteral("select contr_d_id from iso_ident_verif_related_orders where doc_id = %1").arg(made.loaded)),
              QStringLiteral("AC024-77"));
    ASSERT_GT(made.copied, made.loaded) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select registration_num || '/' || LEI_code from iso_ident_verification_request "
                                    "where doc_id = %1")
                         .arg(made.copied)),
              QStringLiteral("1027700000001/253400JT3MQWNDKMJE44"));
    // Column() gives an empty string for no rows, and Qt treats that as equal to a null QString.
    EXPECT_EQ(Column(QStringLiteral("select doc_id from iso_ident_verif_related_orders where doc_id = %1").arg(made.copied)),
              QString());
}

TEST_F(IsoOrderWalk, ATaxOrderIsCopiedWithItsOwnersButWithoutTheOrderItReplaces)
{
    EditWindowAnswers editWindow;
    const int category = Category(214);
    ASSERT_GT(category, 0);
    const auto made = LoadSelectAndCopy(Fixture("gf652.xml"), category);
    ASSERT_GT(made.loaded, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    ASSERT_GT(made.copied, made.loaded) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // concat_ws skips nulls, so an owner with an unset field still appears in the comparison; with
    // || the whole row would drop out. The %1 is filled once for the loaded order and once for its
    // copy.
    const QString owners = QStringLiteral("select concat_ws('|', ident, individual, tax_jurisdiction, unit, rate) from "
                                          "tax_order_details where doc_id = %1");
    const QString loadedOwners = Column(owners.arg(made.loaded));
    // Fields are parted by a bar and rows by a comma, so one comma means two owners.
    EXPECT_EQ(loadedOwners.count(QLatin1Char(',')), 1) << loadedOwners.toStdString();
    EXPECT_EQ(Column(owners.arg(made.copied)), loadedOwners);
    // the copy's owners are rows of their own
    EXPECT_EQ(Column(QStringLiteral("select a.tax_order_detail_id from tax_order_details a join tax_order_details b on "
                                    "a.tax_order_detail_id = b.tax_order_detail_id where a.doc_id = %1 and b.doc_id = %2")
                         .arg(made.loaded)
                         .arg(made.copied)),
              QString());
    // The loaded order must hold its reference first; otherwise its absence from the copy would
    // prove nothing.
    EXPECT_EQ(Column(QStringLiteral("select contr_d_id from tax_related_orders where doc_id = %1").arg(made.loaded)),
              QStringLiteral("GF-000000000000009"));
    EXPECT_EQ(Column(QStringLiteral("select doc_id from tax_related_orders where doc_id = %1").arg(made.copied)), QString());
}

// Tries a file that fails before any order can be read from it and one that fails partway through
// its rows. In both cases the digest of the tables after the attempt must equal the one before.
TEST_F(IsoOrderWalk, ARefusedLoadLeavesTheTablesAsTheyWere)
{
    EditWindowAnswers editWindow;
    const QString good = Fixture("gf652.xml");
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray text = goodFile.readAll();
    QStringList errors;
    QStringList before;
    QStringList after;
    Walk([&](TfrmMain&) {
        // Records one attempt without asserting, so the second runs whatever became of the first.
        // The three lists grow together, and equal positions belong to the same attempt.
        const auto refused = [&](const QString& file) {
            before << Written();
            try {
                DocManager().LoadOrderFile(file);
                errors << QStringLiteral("(loaded)");
            } catch (const Exception& e) {
                errors << e.message();
            }
            after << Written();
        };
        // cut short: no converter takes it
        refused(Write(QStringLiteral("cut.xml"), text.left(text.indexOf("<Document>"))));
        // the second owner is refused by the database after the body and the first owner were written
        Exec(QStringLiteral("create function refuse_row() returns trigger language plpgsql as "
                            "$$ begin raise exception 'refused'; end $$; "
                            "create trigger refuse_owner before insert on tax_order_details for each row "
                            "when (new.tax_jurisdiction = 'CY') execute function refuse_row()"));
        // The same file would load without the trigger. By the time it fires, rows of this order
        // have been inserted, so equal digests show that they were rolled back.
        refused(good);
    });
    // Guards the indexing below, and fails if the walk did not run both attempts.
    ASSERT_EQ(errors.size(), 2);
    for (int i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(errors[i], QStringLiteral("(loaded)"));
        EXPECT_EQ(after[i], before[i]);
    }
}

} // namespace
