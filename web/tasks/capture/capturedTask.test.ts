import { describe, expect, it } from "vitest";
import { markDefaultedFields } from "../../cloud/defaultedFields";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import {
  applyCapturedTask,
  keepGoalShape,
  prepareCandidate,
  proposalSections,
} from "./capturedTask";

const goalForm = createTask({
  id: "form",
  title: "",
  structure: { kind: "goal", goal: { target: "Run 5 km", targetValue: 5, unit: "km" } },
});

describe("keepGoalShape", () => {
  it.each([
    ["a form without a goal", createTask({ title: "" }), { title: "Run" }, undefined],
    [
      "a goal form and a proposal without one",
      goalForm,
      { title: "Run", structure: { items: [] } },
      { kind: "goal", items: [], goal: { target: "", targetValue: 5, unit: "km" } },
    ],
    [
      "a proposal with a goal of its own",
      goalForm,
      { title: "Swim", structure: { kind: "goal", goal: { target: "Swim 1 km" } } },
      { kind: "goal", goal: { target: "Swim 1 km" } },
    ],
  ])("%s", (_, form, fields, structure) => {
    const proposal = createTask(fields as Partial<Task>);
    expect(keepGoalShape(form, proposal).structure).toEqual(structure ?? proposal.structure);
  });
});

describe("applyCapturedTask", () => {
  const form = createTask({
    id: "form",
    title: "dentist",
    category: "Health",
    note: "",
    estimatedMinutes: 25,
    attachments: [
      {
        id: "p",
        kind: "photo",
        relativePath: "x",
        fileName: "x.jpg",
        mimeType: "image/jpeg",
        byteSize: 1,
        createdAt: "2026-03-01T00:00:00Z",
      },
    ],
  });

  it("takes the proposal's values but keeps the form's where the service only defaulted", () => {
    const proposal = markDefaultedFields(
      createTask({
        title: "Dentist",
        category: "",
        note: "",
        estimatedMinutes: 30,
        priority: 80,
        scheduledStart: "2026-03-05T09:00:00",
      }),
      ["category", "estimatedMinutes"],
    );
    const result = applyCapturedTask(form, proposal);
    expect(result).toMatchObject({
      id: "form",
      createdAt: form.createdAt,
      title: "Dentist",
      category: "Health",
      estimatedMinutes: 25,
      priority: 80,
      scheduledStart: "2026-03-05T09:00:00",
      attachments: form.attachments,
    });
  });

  it("lets a stated category replace the typed one and keeps the form's goal shape", () => {
    const proposal = createTask({ title: "Run twice", category: "Sport" });
    const result = applyCapturedTask({ ...goalForm, category: "Health" }, proposal);
    expect(result.category).toBe("Sport");
    expect(result.id).toBe("form");
    expect(result.structure?.goal).toEqual({ target: "", targetValue: 5, unit: "km" });
    expect("attachments" in result).toBe(false);
  });
});

describe("proposalSections", () => {
  it("opens the sections of given values, not of the service's defaults", () => {
    const proposal = markDefaultedFields(
      createTask({ title: "Read", estimatedMinutes: 30, note: "", location: "Library" }),
      ["estimatedMinutes", "note"],
    );
    expect(proposalSections(proposal)).toEqual(["location"]);
    expect(proposalSections(proposal, new Set())).toEqual(["location", "effort"]);
  });
});

describe("prepareCandidate", () => {
  it("turns a candidate into a goal on a goal form, with its title as outcome", () => {
    const prepared = prepareCandidate(goalForm, createTask({ title: " Run 10 km " }));
    expect(prepared.structure?.goal?.target).toBe("Run 10 km");
    expect(prepared.notificationNotifyAtEnd).toBe(false);
  });

  it("keeps a stated end notification and cleans the fields of a reminder", () => {
    const prepared = prepareCandidate(
      createTask({ title: "" }),
      createTask({
        title: "Pills",
        taskType: "reminder",
        taskCategory: "reminder",
        deadline: "2026-03-05T08:00:00",
        notificationNotifyAtEnd: true,
      }),
    );
    expect(prepared).toMatchObject({
      reminderAt: "2026-03-05T08:00:00",
      notificationNotifyAtEnd: true,
    });
    expect(prepared.deadline).toBeUndefined();
  });
});
