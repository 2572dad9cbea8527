// A workspace document as the browser preview keeps it in local storage, for seeding a page:
// one guest account with the given tasks and account fields, English texts and the given
// settings over the defaults.
export const WORKSPACE_KEY = "vellacor-desktop-workspace-v2";

export function storedWorkspace({ tasks = [], account = {}, settings = {} } = {}) {
  return {
    version: 2,
    owner: "guest",
    accounts: { guest: { tasks, deleted: {}, chats: [], moodEntries: [], ...account } },
    timer: null,
    settings: {
      locale: "en",
      theme: "light",
      cloudSyncEnabled: true,
      aiConsent: false,
      notifications: false,
      alwaysOnTop: false,
      assistantPermissions: {
        add: false,
        edit: false,
        complete: false,
        delete: false,
        confirm: true,
      },
      ...settings,
    },
  };
}
