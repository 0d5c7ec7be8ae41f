-- Stored SQL statements of the workstation, by key: the selects behind the
-- exchange XML and the print forms of a document, and the statements that copy
-- a document's body rows. The version steps write them (from the statement
-- catalog or directly); the workstation finds them through SQL_descriptors.
-- Keys compare without regard to case, one row per key.
create table SQLs (
  SQL_ID      citext not null,
  SQL_str     text,
  Description text,
  SEC_ID      text,
  constraint SQLs_key primary key (SQL_ID)
)
go
