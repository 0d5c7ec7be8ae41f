-- The statuses a document of each kind may take.
create table doc_type2status (
  doc_type citext not null,
  doc_status citext not null,
  constraint doc_type2status$PrimaryKey primary key (doc_type, doc_status)
)
