-- The functions of the extension arkusz: sheet designations, outlines,
-- indexes and overlaps of the 1965, 2000 and 1992 schemes, and geometries
-- from one system into another, over PostGIS geometries. Geometries cross
-- into the library as WKB with their SRID and come back as EWKB.
\echo Use "CREATE EXTENSION arkusz" to load this file. \quit

-- The fields of a sheet record, as in every layer and feature of arkusz.
CREATE TYPE arkusz_arkusz AS (
  godlo text, uklad text, strefa integer, skala integer,
  xmin double precision, ymin double precision, xmax double precision, ymax double precision
);

CREATE FUNCTION _arkusz_godlo(bytea, integer, integer, text, integer) RETURNS text
  AS 'MODULE_PATHNAME', 'arkusz_pg_godlo' LANGUAGE C IMMUTABLE PARALLEL SAFE;

-- The designation of the sheet of a scale that holds a point (NULL where no
-- sheet does); strefa: the 1965 zone, NULL to detect it.
CREATE FUNCTION arkusz_godlo(punkt geometry, skala integer, uklad text DEFAULT '1992',
                             strefa integer DEFAULT NULL) RETURNS text
  AS $$ SELECT _arkusz_godlo(ST_AsBinary($1), ST_SRID($1), $2, $3, $4) $$
  LANGUAGE SQL IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION _arkusz_strefa_1965(bytea, integer) RETURNS integer
  AS 'MODULE_PATHNAME', 'arkusz_pg_strefa_1965' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The 1965 zone of a point (NULL where none takes it).
CREATE FUNCTION arkusz_strefa_1965(punkt geometry) RETURNS integer
  AS $$ SELECT _arkusz_strefa_1965(ST_AsBinary($1), ST_SRID($1)) $$
  LANGUAGE SQL IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION _arkusz_obrys(text, text, integer) RETURNS bytea
  AS 'MODULE_PATHNAME', 'arkusz_pg_obrys' LANGUAGE C IMMUTABLE PARALLEL SAFE;

-- The outline of a sheet in the system of srid (NULL: the sheet's own),
-- densified to within 1 cm of the true image of its edges.
CREATE FUNCTION arkusz_obrys(godlo text, srid integer DEFAULT NULL, uklad text DEFAULT NULL)
  RETURNS geometry
  AS $$ SELECT ST_GeomFromEWKB(_arkusz_obrys($1, $3, $2)) $$
  LANGUAGE SQL IMMUTABLE PARALLEL SAFE;

-- The record of a sheet: its canonical designation, scheme, zone, scale and
-- bounds in its own system (degrees for a 1992 sheet).
CREATE FUNCTION arkusz_granice(godlo text, uklad text DEFAULT NULL) RETURNS arkusz_arkusz
  AS 'MODULE_PATHNAME', 'arkusz_pg_granice' LANGUAGE C IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION _arkusz_skorowidz(bytea, integer, text, integer, integer)
  RETURNS TABLE (godlo text, uklad text, strefa integer, skala integer,
                 xmin double precision, ymin double precision,
                 xmax double precision, ymax double precision, obrys bytea)
  AS 'MODULE_PATHNAME', 'arkusz_pg_skorowidz' LANGUAGE C IMMUTABLE PARALLEL SAFE ROWS 100;

-- The sheets of a scheme and scale over an area (polygons), with their
-- outlines in the area's system.
CREATE FUNCTION arkusz_skorowidz(obszar geometry, uklad text, skala integer,
                                 strefa integer DEFAULT NULL)
  RETURNS TABLE (godlo text, uklad text, strefa integer, skala integer,
                 xmin double precision, ymin double precision,
                 xmax double precision, ymax double precision, geom geometry)
  AS $$
    SELECT s.godlo, s.uklad, s.strefa, s.skala, s.xmin, s.ymin, s.xmax, s.ymax,
           ST_GeomFromEWKB(s.obrys)
      FROM _arkusz_skorowidz(ST_AsBinary($1), ST_SRID($1), $2, $3, $4) AS s
  $$
  LANGUAGE SQL IMMUTABLE PARALLEL SAFE ROWS 100;

-- The sheets of a scheme and scale that overlap a sheet, with the share of
-- its area each covers, the largest first.
CREATE FUNCTION arkusz_pokrycie(godlo text, uklad text, skala integer,
                                strefa integer DEFAULT NULL,
                                min_udzial double precision DEFAULT 0,
                                uklad_godla text DEFAULT NULL)
  RETURNS TABLE (godlo text, uklad text, strefa integer, skala integer,
                 xmin double precision, ymin double precision,
                 xmax double precision, ymax double precision, udzial double precision)
  AS 'MODULE_PATHNAME', 'arkusz_pg_pokrycie' LANGUAGE C IMMUTABLE PARALLEL SAFE ROWS 20;

CREATE FUNCTION _arkusz_przelicz(bytea, integer, text, text) RETURNS bytea
  AS 'MODULE_PATHNAME', 'arkusz_pg_przelicz' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- A geometry's vertices in another system (a name or EPSG code), its type
-- and dimensions kept, the target's SRID set; silnik: the arithmetic,
-- 'extended' (the reference) or 'double' (faster, within 1 micrometre).
CREATE FUNCTION arkusz_przelicz(geom geometry, cel text, silnik text DEFAULT 'extended')
  RETURNS geometry
  AS $$ SELECT ST_GeomFromEWKB(_arkusz_przelicz(ST_AsBinary($1), ST_SRID($1), $2, $3)) $$
  LANGUAGE SQL IMMUTABLE STRICT PARALLEL SAFE;
