# Installs the Debian packages named in its arguments, only those missing.
# Sourced by the build and test scripts; needs root (as on our machines) or sudo.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the libraries and the window needs.
BUILD_PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev libbenchmark-dev qt6-base-dev fonts-dejavu-core)
# Eigen: least squares of the 1965 tables' generator (tools/zone1965_fit).
BUILD_PACKAGES+=(libeigen3-dev)
# What tools/zone1965_fit/regenerate.sh needs besides: a second compiler for
# its check that two builds write the same bytes, and ImageMagick for the pictures.
GENERATOR_PACKAGES=(clang imagemagick)
# The command-line program: its command line, its pipeline and its formatting.
BUILD_PACKAGES+=(libcli11-dev libtbb-dev libfmt-dev)
# Sheets as GIS layers: GDAL/OGR with GEOS, and its command-line tools for the tests and pictures.
BUILD_PACKAGES+=(libgdal-dev gdal-bin)
# The Python module arkusz, for Debian's /usr/bin/python3.
BUILD_PACKAGES+=(pybind11-dev python3-dev python3-numpy)
# The PostgreSQL extension: the server's headers and pg_config.
BUILD_PACKAGES+=(postgresql-server-dev-15)
# The web page: its WebAssembly module (Debian's emscripten, with the prebuilt
# system libraries it ships) and Node, which builds the page and runs its tests.
BUILD_PACKAGES+=(emscripten nodejs)
# What the tests need besides: PROJ as an independent oracle.
TEST_PACKAGES=(libproj-dev proj-data)
# arkusz export-proj: its shift grids are computed with libproj (a build
# dependency, as GDAL's is); its pipelines are tested through cct and ogr2ogr.
BUILD_PACKAGES+=(libproj-dev)
TEST_PACKAGES+=(proj-bin gdal-bin)
# The Python module's tests: pytest, pyproj as the oracle and benchmark peer, shapely.
TEST_PACKAGES+=(python3-pytest python3-pyproj python3-shapely)
# The QGIS plugin's tests: a headless QGIS 3.22 with its Python bindings and
# providers, qgis_process.
TEST_PACKAGES+=(qgis python3-qgis qgis-providers)
# The PostgreSQL extension's tests: a throwaway cluster of PostgreSQL 15 with
# PostGIS, psycopg2.
TEST_PACKAGES+=(postgresql-15 postgresql-15-postgis-3 python3-psycopg2)
# The web page's browser tests: Debian's chromium, headless.
TEST_PACKAGES+=(chromium)
# The module across processes: Dask and its distributed scheduler, pandas.
TEST_PACKAGES+=(python3-dask python3-distributed python3-pandas)
# What the fuzz targets need: clang and its libFuzzer and sanitizer run-times.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# npm for the web page's packages (npm ci from web/package-lock.json): the one
# that comes with Node where it does (NodeSource's nodejs), Debian's otherwise.
ensure_npm() {
  command -v npm >/dev/null || ensure_packages npm
}
