-- The fixed code lists: integer codes carry an empty cStatus, letter codes a NULL Status.
CREATE OR REPLACE VIEW v_Status AS
SELECT s.Task, s.Status, s.cStatus, s.Name
FROM (VALUES
    ('MWST'::varchar(20), 1::integer, ''::varchar(1), '1 - volle MwSt.'::varchar(50)),
    ('MWST', 2, '', '2 - ohne (EU)'),
    ('MWST', 3, '', '3 - ohne'),
    ('AT_Art', NULL, 'Q', 'Angebot'),
    ('AT_Art', NULL, 'A', 'Auftrag'),
    ('AT_Status', 1, '', '01 - angelegt'),
    ('AT_Status', 2, '', '02 - in Arbeit'),
    ('AT_Status', 8, '', '08 - abgeschlossen'),
    ('AT_Status', 20, '', '20 - abgerechnet'),
    ('AT_Status', 21, '', '21 - erledigt ohne RE'),
    ('AT_Status', 22, '', '22 - abgelehnt'),
    ('AT_Status', 23, '', '23 - abgebrochen'),
    ('RE_Status', 1, '', '01 - in Arbeit'),
    ('RE_Status', 4, '', '04 - erstellt'),
    ('RE_Art', NULL, 'R', 'Rechnung'),
    ('RE_Art', NULL, 'S', 'Sonderrechnung'),
    ('RE_Art', NULL, 'F', 'Fehlrechnung'),
    ('RE_Art', NULL, 'K', 'Korrektur')
) AS s (Task, Status, cStatus, Name);
