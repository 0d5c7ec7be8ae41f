#pragma once

#include "core/Singleton.h"
#include "documents/codes/ZeltUtils.h"

#include <QString>

#include <memory>

class TDataSet;
class TDbfTable;
class TDbfRecords;

// Orders written into one DBF file laid out by a DBF template stored in the
// database (dbf_templates, named by order_descriptors.template_id), and
// templates downloaded for the DBF import. One writer per process, used from
// the main thread.
class TOrderReaderWriter : public TSingleton
{
public:
    // The one writer.
    static TOrderReaderWriter& Instance();
    ~TOrderReaderWriter() override;

    // True when the orders' descriptors share exactly one DBF template, which
    // becomes TemplateID.
    bool CanGroupToOneDBF(const TIntArray& docIds);
    int TemplateID() const { return FTemplateID; }

    // Writes the template to the file and opens it as the writer's DBF table.
    // Raises "Не найден dbf-шаблон (id = <id>)" for a template that does not
    // exist and "Ошибка при сохранении dbf шаблона (<code>)" when it cannot be
    // written.
    void DownloadDBFTemplate(int templateId, const QString& fileName);
    // The DBF table opened by DownloadDBFTemplate.
    TDbfTable& DataSet() const { return *FDataSet; }

    // Writes the orders, in their order, into one DBF file of their template:
    // each row of an order's 'DBF' statement becomes a record with the running
    // id (from 1 across the file) in ID; the first row of an order gives every
    // column of the template it has (execute_dt and expirat_dt as 19-character
    // texts "dd.mm.yyyy hh:nn:ss", id and sec_id as 12-digit numbers, SIGNATUR
    // as the bytes its hexadecimal text encodes), later rows only the columns
    // the statement's description lists, and the column its SEC_ID names the
    // id of the order's first record. Orders of type "07" follow their payment
    // requests (WriteO07Records). The file is written whole at the end, so a
    // failure leaves an existing file as it was. Raises "Поручения имеют
    // разный формат!\rСохранение в один DBF-файл невозможно." and "Для
    // поручения не определен способ выгрузки в dbf-файл". Unless SilentMode,
    // tells the user the file was written, or "Нечего выгружать!" for no orders.
    void SaveToDBF(const QString& fileName, const TIntArray& docIds);

    // On: SaveToDBF shows nothing.
    bool SilentMode() const { return FSilentMode; }
    void SetSilentMode(bool on) { FSilentMode = on; }

private:
    friend class TSingleton;
    TOrderReaderWriter();

    // The rows of a payment-request order: each request's first row copies
    // the order's columns but those of the order's head, later rows only the
    // security and the account; Dep_ID is the order's first record and Sec_ID
    // the request's first record.
    void WriteO07Records(int& rowId, TDataSet& source, TDbfRecords& records);

    int FTemplateID = 0;
    bool FSilentMode = false;
    std::unique_ptr<TDbfTable> FDataSet;
};
