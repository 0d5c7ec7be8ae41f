-- The files of a transit document.
create table tranzit_files_dtl (
  tranzit_doc_id integer,
  file_id integer not null,
  SendFileName varchar(12),
  KVB_STORAGE_DOC_ID integer,
  Contr_doc_id integer,
  store_in_kvb varchar(1) not null,
  recipient_doc_id integer,
  constraint tranzit_files_dtl$PrimaryKey primary key (file_id)
)
