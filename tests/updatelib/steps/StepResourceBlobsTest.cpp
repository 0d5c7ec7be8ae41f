// Resources that the version steps store into BLOB columns: the bytes of a
// carried resource, never the stand-in of one this build does not carry.
#include "../UpdateTestSupport.h"

#include "core/Exceptions.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepResourceBlobs.h"

namespace {

// One row starts with a null body and the other with the bytes 'old', so a write to row 1 and an
// untouched row 2 can both be told from the starting state. No row has id 3, which gives the last
// call a target that does not exist.
class StepResourceBlobsTest : public UpdateContextFixture
{
protected:
    QString Schema() const override
    {
        return QStringLiteral("create table stored_forms (id integer primary key, body bytea);"
                              "insert into stored_forms (id, body) values (1, null), (2, 'old'::bytea);");
    }
};

TEST_F(StepResourceBlobsTest, StoresCarriedResourcesAndKeepsRowsOfStandIns)
{
    BeginUpdateTransaction();
    LoadStepResourceToBlob(QStringLiteral("TEST_BLOB"), QStringLiteral("stored_forms"), QStringLiteral("body"),
                           QStringLiteral("id"), 1);
    // The step resources of this build that are stand-ins.
    for (const char* resource : {"agreements/GENAGR2", "transforms/RP_BRASK", "transforms/dcc"}) {
        EXPECT_TRUE(IsStepResourcePlaceholder(QLatin1String(resource))) << resource;
        LoadStepResourceToBlob(QLatin1String(resource), QStringLiteral("stored_forms"), QStringLiteral("body"),
                               QStringLiteral("id"), 2);
    }
    try {
        // An update that matches no row is no error to the server, so the step itself has to
        // notice the missing row and throw.
        LoadStepResourceToBlob(QStringLiteral("TEST_BLOB"), QStringLiteral("stored_forms"), QStringLiteral("body"),
                               QStringLiteral("id"), 3);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найдена запись для вставки ресурса <TEST_BLOB>"));
    }
    // The caught error must leave the transaction usable. In an aborted one PostgreSQL turns the
    // commit into a rollback, and the length of row 1 would read 0 instead of 256.
    CommitUpdateTransaction();

    EXPECT_FALSE(IsStepResourcePlaceholder(QStringLiteral("TEST_BLOB")));
    EXPECT_EQ(Scalar(QStringLiteral("select length(body) from stored_forms where id = 1")).toInt(), 256);
    EXPECT_EQ(Scalar(QStringLiteral("select convert_from(body, 'UTF8') from stored_forms where id = 2")).toString(),
              QStringLiteral("old"));
    EXPECT_EQ(protocol.filter(QStringLiteral("[предупреждение] Ресурс transforms/dcc в этой сборке ещё не поставляется "
                                             "(заглушка): поле stored_forms.body оставлено как было."))
                  .size(),
              1);
}

} // namespace
