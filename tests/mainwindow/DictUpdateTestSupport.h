/*
 * Gives the directory update tests a fixture that builds a t_items table, registers update files
 * and reads back what an update did. SetUp seeds three rows and names t_items as writable for KVB.
 * A test then writes or picks a file, passes it to Register, and hands the returned update_id to
 * the code under test together with the shared log. Items and State turn the outcome into strings
 * that one comparison can check.
 */
#pragma once

// Directory updates registered as the importer registers them, over a
// directory table of the tests' own (t_items).
#include "MainWindowTestSupport.h"

#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "mainwindow/dictupdate/Updater.h"

#include <QFile>

inline QString Fixture(const QString& name)
{
    return QStringLiteral(ZELT_FIXTURES_DIR "/dictupdate/") + name;
}

class DictUpdateTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the statements below would run on a database that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("tmp")));
        Exec(QStringLiteral("create table t_items (code varchar(12) primary key, name varchar(60), "
                            "price double precision, start_date date, in_use varchar(1))"));
        Exec(QStringLiteral("insert into t_items values ('B2', 'Прежняя', 3, date '2020-01-01', 'Y'), "
                            "('C3', 'Отзываемая', 4, null, 'Y'), ('D4', 'Хранимая', 5, null, 'Y')"));
        AllowTable(QStringLiteral("t_items"));
    }

    // The centre's updates may write the table.
    void AllowTable(const QString& table, const QString& dc = QStringLiteral("KVB"))
    {
        Exec(QStringLiteral("insert into distr_center_tables (dc, table_name, self_record) values ('%1', '%2', 'Y')")
                 .arg(dc, table));
    }

    // An update received as the importer registers it; its update_id.
    // Unless told otherwise, with the valid signature of the centre's participant
    // that the receive run keeps for the file.
    int Register(const QString& file, const QString& dc = QStringLiteral("KVB"),
                 const QString& released = QStringLiteral("2026-03-01"), bool centreSigned = true)
    {
        const int fileId = AddToFiles(file, QStringLiteral("IMP_PKG"), false, false);
        // The signature row carries result 0 and the person code of the centre: the fixed code for
        // KVB or an absent centre, otherwise the one looked up in distribution_centers, as for
        // FMQ.
        if (centreSigned)
            Exec(QStringLiteral("insert into imp_files_signs (file_id, sign_no, key_id, sign_result, person_code) select "
                                "%1, 0, 'ключ', 0, case when coalesce('%2', 'KVB') in ('', 'KVB') then 'KVB000000000' else "
                                "(select trim(person_code) from distribution_centers where distribution_center = '%2') end")
                     .arg(fileId)
                     .arg(dc));
        const int impFileId =
            Scalar(QStringLiteral("insert into imp_files (file_id) values (%1) returning imp_file_id").arg(fileId)).toInt();
        // A null dc is stored as SQL null, any other text in quotes. The release date kept here is
        // separate from the one inside the file.
        return Scalar(QStringLiteral("insert into s_update_log (update_number, user_id, imp_file_id, applied, "
                                     "create_date, release_date, dc) values ('1', %1, %2, 'N', now(), '%3', %4) "
                                     "returning update_id")
                          .arg(userId)
                          .arg(impFileId)
                          .arg(released, dc.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + dc + QLatin1Char('\'')))
            .toInt();
    }

    // A file of the test's own with the text.
    QString Write(const QString& name, const QString& text)
    {
        // Writing the same name again replaces the earlier file.
        const QString path = m_dir.file(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return path;
    }

    // An update of one section over t_items (or another table) with the fields and records given.
    QString Section(const QString& table, const QString& fields, const QString& records,
                    const QString& released = QStringLiteral("05.03.2026"), const QString& comments = QStringLiteral("Позиции"))
    {
        // The texts go in as they are, so a caller writes its own XML entities and markup.
        return QStringLiteral("<update><header><release_date>%1</release_date></header><data_update><s>"
                              "<table_name comments=\"%2\">%3</table_name><field_defs>%4</field_defs>%5</s>"
                              "</data_update></update>")
            .arg(released, comments, table, fields, records);
    }

    QString Items() const
    {
        // Without coalesce a single null column would turn the whole joined row into null.
        return Column(QStringLiteral("select code || '|' || coalesce(name, '-') || '|' || coalesce(price::text, '-') || '|' || "
                                     "coalesce(start_date::text, '-') || '|' || coalesce(in_use, '-') from t_items order by code"));
    }

    QString State(int updateId) const
    {
        // Gives the state letter, a bar and the error text, for example "Y|" when there is no
        // error.
        return Scalar(QStringLiteral("select applied || '|' || coalesce(error_str, '') from s_update_log where update_id = %1")
                          .arg(updateId))
            .toString();
    }

    TUpdateLogLines log;
};
