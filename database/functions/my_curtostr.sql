-- Amount as German text: "." between groups of three, "," before two decimals,
-- halves rounded away from zero. Composed by hand so lc_numeric cannot change it.
CREATE OR REPLACE FUNCTION my_curtostr(wert numeric)
RETURNS varchar(20)
LANGUAGE sql
IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE WHEN r < 0 THEN '-' ELSE '' END
         || regexp_replace(split_part(abs(r)::text, '.', 1), '(\d)(?=(\d{3})+$)', '\1.', 'g')
         || ',' || split_part(abs(r)::text, '.', 2)
  FROM (SELECT round(coalesce(wert, 0), 2) AS r) AS x
$$;
