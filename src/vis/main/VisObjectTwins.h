#pragma once
// The rows of the twin table for buildings, objects (levers among them),
// portals, travel stones, resource deposits, projectiles and waters. Rows a test
// set before keep their creator.

void VisInstallBuildingAndObjectTwins();
