#pragma once
// Installs the layers on every chart box of the program: its line set, wave
// bands and swing manager, the release of a drawing tool whose box goes, and
// the box's swing commands. Later calls do nothing.

void InstallChartBoxLayers();
