-- The ISO 20022 general-meeting exchange: bulletins with their securities,
-- accounts and questions, the voting instructions the participant sends with
-- their holders, addresses and votes, and the transit meeting, voting and
-- processing messages. Each table only when missing.

create table if not exists iso_meeting_bulletin_info (
  doc_id           integer not null,
  notify_status    varchar(4),
  meeting_ident    varchar(35),
  issuer_name      varchar(350),
  issuer_code_type varchar(35),
  voting_deadline  timestamp(3),
  receive_deadline timestamp(3),
  change_deadline  timestamp(3),
  constraint pk_iso_meeting_bulletin_info primary key (doc_id),
  constraint fk_iso_meeting_bulletin_info_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_bulletin_securities (
  bulletin_sec_id integer not null,
  doc_id          integer not null,
  isin            varchar(12),
  constraint pk_iso_bulletin_securities primary key (bulletin_sec_id),
  constraint fk_iso_bulletin_securities_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_bulletin_security_accounts (
  bulletin_sec_acc_id integer not null,
  doc_id              integer not null,
  bulletin_sec_id     integer not null,
  account_ident       varchar(12),
  balance             varchar(20),
  constraint pk_iso_bulletin_security_accounts primary key (bulletin_sec_acc_id),
  constraint fk_iso_bulletin_security_accounts_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_bulletin_questions (
  bulletin_questions_id integer not null,
  doc_id                integer not null,
  issuer_label          varchar(35),
  description           varchar(1025),
  solution_type         varchar(4),
  information_only      varchar(1),
  state                 varchar(4),
  submitted_by_handler  varchar(1),
  requirement           varchar(350),
  cumulative            varchar(1),
  cumulative_factor     varchar(20),
  constraint pk_iso_bulletin_questions primary key (bulletin_questions_id),
  constraint fk_iso_bulletin_questions_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_voting_instructions (
  doc_id            integer not null,
  iso_notify_type   varchar(35),
  notify_ident      varchar(35),
  notify_date       timestamp(3),
  action_ident      varchar(35),
  action_date       timestamp(3),
  action_type       varchar(4),
  classification    varchar(4),
  instructing_party varchar(35),
  sender_name       varchar(350),
  isin              varchar(12),
  security_desc     varchar(140),
  constraint pk_iso_voting_instructions primary key (doc_id),
  constraint fk_iso_voting_instructions_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_instructions (
  instructions_id    integer not null,
  doc_id             integer not null,
  instruction_ident  varchar(35),
  execution_date     timestamp(3),
  execution_confirm  varchar(1),
  account_ident      varchar(35),
  owner_ident        varchar(35),
  org_issuer         varchar(35),
  security_count     varchar(20),
  storage_code       varchar(4),
  storage_info       varchar(35),
  storage_bic        varchar(11),
  proxy              varchar(35),
  issuer_label       varchar(35),
  vote_option        varchar(18),
  constraint pk_iso_instructions primary key (instructions_id),
  constraint fk_iso_instructions_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_rights_holder (
  rights_holder_id integer not null,
  doc_id           integer not null,
  instructions_id  integer not null,
  holder_bic       varchar(13),
  holder_ident     varchar(35),
  org_issuer       varchar(35),
  holder_name      varchar(350),
  country          varchar(2),
  post_code        varchar(16),
  constraint pk_iso_rights_holder primary key (rights_holder_id),
  constraint fk_iso_rights_holder_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_address (
  iso_address_id   integer not null,
  doc_id           integer not null,
  rights_holder_id integer not null,
  address          varchar(70),
  constraint pk_iso_address primary key (iso_address_id),
  constraint fk_iso_address_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_voting_details (
  voting_details_id integer not null,
  doc_id            integer not null,
  instructions_id   integer not null,
  cumulative        varchar(1),
  cumulative_factor varchar(18),
  issuer_label      varchar(35),
  description       varchar(1025),
  for_count         varchar(20),
  against_count     varchar(20),
  abstain_count     varchar(20),
  constraint pk_iso_voting_details primary key (voting_details_id),
  constraint fk_iso_voting_details_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_trzt_meeting_notifications (
  tranzit_doc_id  integer not null,
  sender          varchar(35),
  receiver        varchar(35),
  biz_svc         varchar(35),
  iso_notify_type varchar(35),
  notify_id       varchar(35),
  reference       varchar(16),
  notify_date     timestamp(3),
  notify_type     varchar(4),
  issuer_code     varchar(12),
  constraint pk_iso_trzt_meeting_notifications primary key (tranzit_doc_id),
  constraint fk_iso_trzt_meeting_notifications_tranzit_docs foreign key (tranzit_doc_id)
    references tranzit_docs (tranzit_doc_id)
)
go
create table if not exists iso_trzt_voting_instructions (
  tranzit_doc_id         integer not null,
  sender                 varchar(35),
  receiver               varchar(35),
  biz_svc                varchar(35),
  iso_notify_type        varchar(35),
  instruction_id         varchar(35),
  instruction_date       timestamp(3),
  instruction_type       varchar(4),
  instruction_party_id   varchar(35),
  instruction_party_name varchar(350),
  isin                   varchar(12),
  constraint pk_iso_trzt_voting_instructions primary key (tranzit_doc_id),
  constraint fk_iso_trzt_voting_instructions_tranzit_docs foreign key (tranzit_doc_id)
    references tranzit_docs (tranzit_doc_id)
)
go
create table if not exists iso_trzt_processing_notifications (
  tranzit_doc_id            integer not null,
  sender                    varchar(35),
  receiver                  varchar(35),
  biz_svc                   varchar(35),
  iso_notify_type           varchar(35),
  event_id                  varchar(4),
  event_description         varchar(350),
  event_parameter           varchar(350),
  linked_message_reference  varchar(35),
  reject_reason             varchar(35),
  reject_reason_description varchar(350),
  reject_date               timestamp(3),
  related_iso_notify_type   varchar(35),
  related_doc_num           varchar(35),
  constraint pk_iso_trzt_processing_notifications primary key (tranzit_doc_id),
  constraint fk_iso_trzt_processing_notifications_tranzit_docs foreign key (tranzit_doc_id)
    references tranzit_docs (tranzit_doc_id)
)
go
