-- Corporate-action instructions (CA331): the reference and type of the action
-- an instruction answers.
create table if not exists iso_corp_action_instructions (
  doc_id integer not null,
  iso_notify_type varchar(35) null,
  notify_date timestamp(3) null,
  corp_action_reference varchar(35) null,
  corp_action_type_code varchar(4) null,
  constraint pk_iso_corp_action_instructions primary key (doc_id),
  constraint fk_iso_corp_action_instructions_documents foreign key (doc_id) references documents (doc_id)
)
go
