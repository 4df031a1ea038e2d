#pragma once
// Correction factors of crude oil for temperature (CTL) and pressure (CPL),
// used by the line and densitometer computations and by the comparison
// program. Free of Qt and of the engine, so that both programs link the same
// code.
//
// Density is the density at 20 °C in kg/m³, T the temperature in °C, P the
// pressure in MPa. Both factors are evaluated in extended precision and give
// 1 for a density below 0.1 and wherever the arithmetic fails (an invalid
// operation, a division by zero or an overflow).

long double CalcCtl(double Density, double T);
long double CalcCpl(double Density, double T, double P);
