// The page's layers, checked by `make lint` and `make test`: web/shell/ is the ground every
// page stands on, the feature folders sit on it, and web/app/ composes them into the
// application. Imports only point down.
const FEATURE = "^web/(?!app/|shell/|main\\.tsx$)[^/]+/";

/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: "no-circular",
      severity: "error",
      comment: "Modules of the page import each other in one direction only.",
      from: { path: "^web/" },
      to: { circular: true },
    },
    {
      name: "shell-is-ground",
      severity: "error",
      comment: "web/shell/ imports nothing above it: no feature folder and not web/app/.",
      from: { path: "^web/shell/" },
      to: { path: "^web/", pathNot: "^web/shell/" },
    },
    {
      name: "features-below-app",
      severity: "error",
      comment: "A feature folder never imports web/app/, which composes the features.",
      from: { path: FEATURE },
      to: { path: "^web/app/" },
    },
    {
      name: "cloud-client-below-pages",
      severity: "error",
      comment:
        "web/cloud/ is the client the cloud pages stand on: it imports none of them (the " +
        "account panel, the assistant, parcels, friends).",
      from: { path: "^web/cloud/" },
      to: { path: "^web/(account|assistant|parcels|friends)/" },
    },
    {
      name: "calendar-engine-below-tasks",
      severity: "error",
      comment: "The calendar engine in web/calendar/ is what the task model stands on.",
      from: { path: "^web/calendar/" },
      to: { path: "^web/tasks/" },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    tsConfig: { fileName: "tsconfig.json" },
    tsPreCompilationDeps: true,
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".js", ".mjs", ".json"] },
  },
};
