// The template editor's state while the dialog is open: the working list
// (rebuilt from the key store at each opening and from the reply after each
// save), its first problem, and the dialog's message.
import { catalogueText } from '../../../alerts/alert-text';
import { computed, ref } from 'vue';
import { useFeedbackAlert } from '../../../alerts/useFeedbackAlert';
import { useKeyStore } from '../../../stores/keyStore';
import { useLedgerTemplateStore } from '../../../stores/ledgerTemplate';
import { editableFieldsOf, newEditableField, type EditableField } from './editable-field';
import { moveField, removeField, type Direction } from './field-order';
import { templateProblem } from './template-problem';
import { saveFailureText, templateRequest } from './template-request';

export function useTemplateEditor() {
  const keyStore = useKeyStore();
  const templates = useLedgerTemplateStore();
  const message = useFeedbackAlert();
  const fields = ref<EditableField[]>([]);
  const isLoaded = ref(false);
  let openings = 0;

  const problem = computed(() => templateProblem(fields.value));
  const active = computed(() => fields.value.filter((field) => !field.archived));
  const archived = computed(() => fields.value.filter((field) => field.archived));
  const canSave = computed(() => isLoaded.value && problem.value === null && !templates.isSaving);

  // A late answer to an earlier opening does not replace a newer copy.
  async function open(): Promise<void> {
    const opening = ++openings;
    message.clear();
    isLoaded.value = false;
    await keyStore.fetchTemplate();
    if (opening !== openings) return;
    fields.value = editableFieldsOf(keyStore.ledgerTemplate);
    isLoaded.value = true;
  }

  function add(): EditableField {
    fields.value.push(newEditableField());
    return fields.value[fields.value.length - 1]!;
  }

  async function save(): Promise<void> {
    if (!canSave.value) return;
    message.clear();
    try {
      const stored = await templates.saveTemplate(templateRequest(keyStore.ledgerTemplate, fields.value));
      fields.value = editableFieldsOf(stored);
      message.showSuccess(catalogueText('ledgerTemplate.saved'));
    } catch (failure) {
      message.show(saveFailureText(failure), 'error');
    }
  }

  return {
    fields,
    active,
    archived,
    isLoaded,
    problem,
    canSave,
    message,
    open,
    add,
    save,
    move: (field: EditableField, direction: Direction) => moveField(fields.value, field, direction),
    remove: (field: EditableField) => removeField(fields.value, field),
    restore(field: EditableField): void {
      field.archived = false;
    },
  };
}
