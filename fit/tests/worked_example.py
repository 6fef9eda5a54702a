"""The worked example of the fit, computed independently with numpy.

Six control points of a 1965 zone 3 survey with their 2000 zone 6 positions
(made by a similarity of scale 1 - 41.7 ppm and rotation -0.8 grad, with
residuals of a centimetre or two added and rounded to the millimetre).

    python3 worked_example.py            prints numpy's values (the table of
                                         fit_test.cpp was copied from it)
    python3 worked_example.py ARKUSZ     runs ARKUSZ fit --json (Helmert and
                                         affine) and ARKUSZ transform --fit on
                                         these points and checks them against
                                         numpy's least squares and a direct
                                         Hausbrandt correction

numpy solves the full models (shift included) by numpy.linalg.lstsq on
coordinates reduced by round constants, not by the centroids that arkusz
uses, so the two computations share nothing but the data.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

CONTROL = """\
P1 5965251.120 3511601.340 5905608.394 6444335.542
P2 5966874.560 3513422.870 5907254.500 6446136.465
P3 5964102.330 3514010.450 5904490.008 6446758.823
P4 5963455.910 3511122.680 5903807.370 6443879.494
P5 5965510.000 3512750.000 5905881.685 6445480.815
P6 5967020.250 3511350.700 5907374.140 6444062.723
"""

# Points to transform: inside the control points, outside them, and a
# control point itself.
POINTS = [
    (5965000.000, 3512500.000),
    (5966100.500, 3511900.250),
    (5970000.000, 3520000.000),
    (5963455.910, 3511122.680),
]

SOURCE_ORIGIN = np.array([5960000.0, 3510000.0])
TARGET_ORIGIN = np.array([5900000.0, 6440000.0])


def control_points():
    rows = [line.split() for line in CONTROL.splitlines()]
    names = [row[0] for row in rows]
    values = np.array([[float(v) for v in row[1:]] for row in rows])
    return names, values[:, 0:2], values[:, 2:4]


def fit(model):
    """Least squares of the full model; returns (matrix, shift, residuals, m0)."""
    _, source, target = control_points()
    s = source - SOURCE_ORIGIN
    t = target - TARGET_ORIGIN
    n = len(s)
    ones, zeros = np.ones(n), np.zeros(n)
    if model == "helmert":
        # Unknowns a, b, tX, tY: X = tX + a x - b y, Y = tY + b x + a y.
        design = np.zeros((2 * n, 4))
        design[0::2] = np.column_stack([s[:, 0], -s[:, 1], ones, zeros])
        design[1::2] = np.column_stack([s[:, 1], s[:, 0], zeros, ones])
    else:
        # Unknowns a1, a2, tX, b1, b2, tY: X = tX + a1 x + a2 y, Y = tY + b1 x + b2 y.
        design = np.zeros((2 * n, 6))
        design[0::2] = np.column_stack([s, ones, zeros, zeros, zeros])
        design[1::2] = np.column_stack([zeros, zeros, zeros, s, ones])
    solution = np.linalg.lstsq(design, t.reshape(-1), rcond=None)[0]
    if model == "helmert":
        a, b, shift_x, shift_y = solution
        matrix = np.array([[a, -b], [b, a]])
    else:
        matrix = np.array([[solution[0], solution[1]], [solution[3], solution[4]]])
        shift_x, shift_y = solution[2], solution[5]
    residuals = (t.reshape(-1) - design @ solution).reshape(n, 2)
    m0 = math.sqrt(float(np.sum(residuals ** 2)) / (2 * n - design.shape[1]))
    # The shift of X = shift + M (x, y) in the unreduced coordinates.
    shift = TARGET_ORIGIN + np.array([shift_x, shift_y]) - matrix @ SOURCE_ORIGIN
    return matrix, shift, residuals, m0


def hausbrandt(model, point):
    """The point through the fitted model and Hausbrandt's correction."""
    matrix, _, residuals, _ = fit(model)
    _, source, target = control_points()
    p = np.array(point)
    d2 = np.sum((source - p) ** 2, axis=1)
    fitted = TARGET_ORIGIN + (target - TARGET_ORIGIN).mean(axis=0) + matrix @ (
        p - source.mean(axis=0))
    if np.any(d2 == 0):
        return target[np.argmin(d2)]
    w = 1 / d2
    return fitted + (w[:, None] * residuals).sum(axis=0) / w.sum()


def print_values():
    for model in ("helmert", "affine"):
        matrix, shift, residuals, m0 = fit(model)
        print(model)
        print("  matrix", " ".join(f"{v:.15g}" for v in matrix.reshape(-1)))
        print("  shift", " ".join(f"{v:.6f}" for v in shift))
        print(f"  m0 {m0:.7f}")
        for name, (vx, vy) in zip(control_points()[0], residuals):
            print(f"  {name} {vx:.6f} {vy:.6f}")
        for point in POINTS:
            print("  point", point, "->", " ".join(f"{v:.6f}" for v in hausbrandt(model, point)))


def run(program, args, stdin=""):
    return subprocess.run([program] + args, input=stdin, capture_output=True, text=True,
                          check=False)


def check(program):
    failures = []

    def expect_near(what, got, want, tolerance):
        if not abs(got - want) <= tolerance:
            failures.append(f"{what}: {got!r}, numpy {want!r} (tolerance {tolerance})")

    with tempfile.TemporaryDirectory() as directory:
        control = os.path.join(directory, "dostosowanie.txt")
        with open(control, "w", encoding="utf-8") as file:
            file.write(CONTROL)
        points = os.path.join(directory, "punkty.txt")
        with open(points, "w", encoding="utf-8") as file:
            for i, (x, y) in enumerate(POINTS):
                file.write(f"N{i} {x:.3f} {y:.3f}\n")
        for model in ("helmert", "affine"):
            fitted = os.path.join(directory, model + ".fit")
            result = run(program, ["fit", "--json", "--model", model, "--hausbrandt",
                                   "-i", control, "-o", fitted])
            if result.returncode != 0:
                failures.append(f"{model}: status {result.returncode}: {result.stderr}")
                continue
            report = json.loads(result.stdout)
            if len(report["residuals"]) != len(CONTROL.splitlines()):
                failures.append(f"{model}: {len(report['residuals'])} residuals")
            matrix, shift, residuals, m0 = fit(model)
            got = report["parameters"]["matrix"]
            for r in range(2):
                for c in range(2):
                    # Matrix elements near 1: the data carry millimetres over
                    # kilometres; numpy solves in double (condition about
                    # 1e4), the two solutions agree to 1e-12.
                    expect_near(f"{model} matrix[{r}][{c}]", got[r][c], matrix[r, c], 1e-12)
            expect_near(f"{model} shift x", report["parameters"]["shift"]["x"], shift[0], 1e-5)
            expect_near(f"{model} shift y", report["parameters"]["shift"]["y"], shift[1], 1e-5)
            expect_near(f"{model} m0", report["m0"], m0, 1e-9)
            for entry, (vx, vy) in zip(report["residuals"], residuals):
                expect_near(f"{model} {entry['name']} vx", entry["vx"], vx, 1e-8)
                expect_near(f"{model} {entry['name']} vy", entry["vy"], vy, 1e-8)
            result = run(program, ["transform", "--fit", fitted, "--precision", "6", "--columns", "2,3",
                                   "-i", points])
            if result.returncode != 0:
                failures.append(f"{model} transform: status {result.returncode}: "
                                f"{result.stderr}")
                continue
            lines = result.stdout.splitlines()
            if len(lines) != len(POINTS):
                failures.append(f"{model} transform: {len(lines)} lines for {len(POINTS)}")
            for line, point in zip(lines, POINTS):
                _, x, y = line.split()
                want = hausbrandt(model, point)
                expect_near(f"{model} transform {point} X", float(x), want[0], 2e-6)
                expect_near(f"{model} transform {point} Y", float(y), want[1], 2e-6)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 1:
        sys.exit(check(sys.argv[1]))
    print_values()
