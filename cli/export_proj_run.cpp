// The work of arkusz export-proj, through the PROJ-grid layer (PROJ and
// GDAL); linked into arkusz-gis only (gis_commands.h). Its options and help
// are in export_proj.cpp.
#include "cli/batch.h"
#include "cli/coord_systems.h"
#include "cli/gis_commands.h"
#include "projgrid/proj_export.h"

namespace cli {

int RunExportProj(const ExportProjOptions& options) {
  projgrid::ExportRequest request;
  request.from = ParseCoordSystem(options.from);
  request.to = ParseCoordSystem(options.to);
  request.gridDirectory = options.gridDirectory.empty() ? "." : options.gridDirectory;
  request.pipelinePath = options.output;
  request.gridPathInPipeline = options.gridPath;
  request.crsPair = options.crsPair;
  request.writeGrid = !options.noGrid;
  request.order = options.order == "epsg" ? projgrid::AxisOrder::kEpsg : projgrid::AxisOrder::kGis;
  try {
    projgrid::ExportPipeline(request);
  } catch (const projgrid::Error& error) {
    throw UsageError(error.what());
  }
  return kExitSuccess;
}

}  // namespace cli
