<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Campos</name>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Razón social</translation>
    </message>
    <message>
        <source>Nome Fantasia</source>
        <translation>Nombre comercial</translation>
    </message>
    <message>
        <source>Cidade</source>
        <translation>Ciudad</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Unidade</source>
        <translation>Unidad</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Equipe</source>
        <translation>Equipo</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Situación</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Número</translation>
    </message>
    <message>
        <source>Série</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>Emissão</source>
        <translation>Emisión</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Código Representante</source>
        <translation>Código de agente</translation>
    </message>
    <message>
        <source>Código Cliente</source>
        <translation>Código de cliente</translation>
    </message>
    <message>
        <source>Código Produto</source>
        <translation>Código de producto</translation>
    </message>
    <message>
        <source>Código Equipe</source>
        <translation>Código de equipo</translation>
    </message>
</context>
<context>
    <name>EspelhoHost</name>
    <message>
        <source>A nota %1 tem mais itens do que cabem na área de itens do formulário %2: os itens foram impressos sobre os quadros abaixo dela e o espelho não fica legível.</source>
        <translation>La factura %1 tiene más ítems de los que caben en el área de ítems del formulario %2: los ítems se imprimieron sobre los cuadros de abajo y el espejo no queda legible.</translation>
    </message>
    <message>
        <source>As notas %1 têm mais itens do que cabem na área de itens do formulário %2: os itens foram impressos sobre os quadros abaixo dela e os espelhos delas não ficam legíveis.</source>
        <translation>Las facturas %1 tienen más ítems de los que caben en el área de ítems del formulario %2: los ítems se imprimieron sobre los cuadros de abajo y sus espejos no quedan legibles.</translation>
    </message>
</context>
<context>
    <name>EspelhoWindow</name>
    <message>
        <source>Espelho de Nota Fiscal de Saída</source>
        <translation>Espejo de factura de salida</translation>
    </message>
    <message>
        <source>&amp;Layout:</source>
        <translation>&amp;Diseño:</translation>
    </message>
    <message>
        <source>&amp;Visualizar</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>%1 nota(s) selecionada(s)</source>
        <translation>%1 factura(s) seleccionada(s)</translation>
    </message>
    <message>
        <source>Nota</source>
        <translation>Factura</translation>
    </message>
    <message>
        <source>Série</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>Emissão</source>
        <translation>Emisión</translation>
    </message>
    <message>
        <source>Cliente</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Valor total</source>
        <translation>Valor total</translation>
    </message>
    <message>
        <source>Frete</source>
        <translation>Flete</translation>
    </message>
    <message>
        <source>%1 nota(s)</source>
        <translation>%1 factura(s)</translation>
    </message>
    <message>
        <source>Selecione ao menos uma nota fiscal.</source>
        <translation>Seleccione al menos una factura.</translation>
    </message>
    <message>
        <source>Espelho de Nota Fiscal - %1</source>
        <translation>Espejo de factura - %1</translation>
    </message>
    <message>
        <source>Gerando o espelho de %1 notas...</source>
        <translation>Generando el espejo de %1 facturas...</translation>
    </message>
</context>
<context>
    <name>HostLookups</name>
    <message>
        <source>Pesquisa</source>
        <translation>Búsqueda</translation>
    </message>
    <message>
        <source>(nulo: cancelado)</source>
        <translation>(nulo: cancelado)</translation>
    </message>
    <message>
        <source>Valor escolhido: %1</source>
        <translation>Valor elegido: %1</translation>
    </message>
    <message>
        <source>Valor escolhido: %1
Linha: %2</source>
        <translation>Valor elegido: %1
Fila: %2</translation>
    </message>
    <message>
        <source>Nada escolhido (cancelado).</source>
        <translation>Nada elegido (cancelado).</translation>
    </message>
    <message>
        <source>Nada escolhido: %1</source>
        <translation>Nada elegido: %1</translation>
    </message>
    <message>
        <source>Lista devolvida (%1):
%2</source>
        <translation>Lista devuelta (%1):
%2</translation>
    </message>
    <message>
        <source>Pesquisa de &amp;clientes...</source>
        <translation>Búsqueda de &amp;clientes...</translation>
    </message>
    <message>
        <source>Pesquisa de &amp;produtos...</source>
        <translation>Búsqueda de &amp;productos...</translation>
    </message>
    <message>
        <source>Pesquisa de &amp;agentes...</source>
        <translation>Búsqueda de &amp;agentes...</translation>
    </message>
    <message>
        <source>&amp;Seleção de agentes para relatório...</source>
        <translation>&amp;Selección de agentes para informe...</translation>
    </message>
</context>
<context>
    <name>HostMainWindow</name>
    <message>
        <source>&amp;Comissões por Liquidação...</source>
        <translation>&amp;Comisiones por liquidación...</translation>
    </message>
    <message>
        <source>Comissões por Liquidação (&amp;não modal)</source>
        <translation>Comisiones por liquidación (&amp;no modal)</translation>
    </message>
    <message>
        <source>&amp;Pesquisas</source>
        <translation>&amp;Búsquedas</translation>
    </message>
    <message>
        <source>&amp;Espelho de nota fiscal...</source>
        <translation>&amp;Espejo de factura...</translation>
    </message>
    <message>
        <source>Espelho de nota fiscal</source>
        <translation>Espejo de factura</translation>
    </message>
    <message>
        <source>Nenhuma empresa selecionada.</source>
        <translation>Ninguna empresa seleccionada.</translation>
    </message>
    <message>
        <source>Serviços: erro de banco numa janela...</source>
        <translation>Servicios: error de base de datos en una ventana...</translation>
    </message>
    <message>
        <source>Serviços: falha da contabilização on-line (de propósito)...</source>
        <translation>Servicios: fallo de la contabilización en línea (a propósito)...</translation>
    </message>
    <message>
        <source>Serviços: exportar consulta (Excel / PDF)...</source>
        <translation>Servicios: exportar consulta (Excel / PDF)...</translation>
    </message>
    <message>
        <source>Vargo ERP</source>
        <translation>Vargo ERP</translation>
    </message>
    <message>
        <source>&amp;Trabalhos</source>
        <translation>&amp;Trabajos</translation>
    </message>
    <message>
        <source>Consulta S&amp;QL...</source>
        <translation>Consulta S&amp;QL...</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Escolha um trabalho no menu Trabalhos.</source>
        <translation>Elija un trabajo en el menú Trabajos.</translation>
    </message>
    <message>
        <source>Banco de dados: %1</source>
        <translation>Base de datos: %1</translation>
    </message>
    <message>
        <source>&amp;Empresa:</source>
        <translation>&amp;Empresa:</translation>
    </message>
    <message>
        <source>Empresa em que as janelas abertas a seguir trabalham</source>
        <translation>Empresa en la que trabajan las ventanas que se abran a continuación</translation>
    </message>
    <message>
        <source>Consulta SQL</source>
        <translation>Consulta SQL</translation>
    </message>
    <message>
        <source>&amp;Executar</source>
        <translation>&amp;Ejecutar</translation>
    </message>
</context>
<context>
    <name>HostServices</name>
    <message>
        <source>Contabilização on-line</source>
        <translation>Contabilización en línea</translation>
    </message>
    <message>
        <source>Sequencial da nota de saída (um inexistente também serve):</source>
        <translation>Secuencial de la factura de salida (uno inexistente también sirve):</translation>
    </message>
    <message>
        <source>Erro de banco numa janela</source>
        <translation>Error de base de datos en una ventana</translation>
    </message>
    <message>
        <source>O botão grava de novo a primeira empresa cadastrada;
a chave repetida vira a mensagem da janela de erro.</source>
        <translation>El botón graba de nuevo la primera empresa registrada;
la clave repetida se convierte en el mensaje de la ventana de error.</translation>
    </message>
    <message>
        <source>&amp;Gravar empresa repetida</source>
        <translation>&amp;Grabar empresa repetida</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>SELECT a exportar:</source>
        <translation>SELECT a exportar:</translation>
    </message>
    <message>
        <source>Exportação de consulta</source>
        <translation>Exportación de consulta</translation>
    </message>
</context>
<context>
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
</context>
<context>
    <name>WindowTour</name>
    <message>
        <source>Campo numérico</source>
        <translation>Campo numérico</translation>
    </message>
    <message>
        <source>Valor (sem foco):</source>
        <translation>Valor (sin foco):</translation>
    </message>
    <message>
        <source>Página (com foco):</source>
        <translation>Página (con foco):</translation>
    </message>
</context>
<context>
    <name>vargo::commission::ExportacaoComissoes</name>
    <message>
        <source>Imprimindo Comissões ....</source>
        <translation>Imprimiendo comisiones ....</translation>
    </message>
    <message>
        <source>Imprimindo Abatimentos ....</source>
        <translation>Imprimiendo deducciones ....</translation>
    </message>
</context>
<context>
    <name>vargo::commission::TF_RComissoesLiquidacaoNovo</name>
    <message>
        <source>Arquivo gerado com sucesso!</source>
        <translation>¡Archivo generado con éxito!</translation>
    </message>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>La fecha/hora del servidor es muy diferente de la del equipo local.</translation>
    </message>
    <message>
        <source>Agente não encontrado! Verifique se o código foi digitado corretamente!</source>
        <translation>¡Agente no encontrado! ¡Verifique que el código se haya escrito correctamente!</translation>
    </message>
    <message>
        <source>A aliquota não pode ser menor que zero!</source>
        <translation>¡La alícuota no puede ser menor que cero!</translation>
    </message>
    <message>
        <source>A Data inicial não pode ser maior que a final!</source>
        <translation>¡La fecha inicial no puede ser mayor que la final!</translation>
    </message>
    <message>
        <source>Não há dados para a Impressão do Relatório!</source>
        <translation>¡No hay datos para imprimir el informe!</translation>
    </message>
    <message>
        <source>Comissões por Liquidação</source>
        <translation>Comisiones por liquidación</translation>
    </message>
    <message>
        <source>Arquivos Texto (*.txt)</source>
        <translation>Archivos de texto (*.txt)</translation>
    </message>
    <message>
        <source>&amp;Lay-Out</source>
        <translation>&amp;Formato</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>&amp;Dados</source>
        <translation>&amp;Datos</translation>
    </message>
    <message>
        <source>Exportar os dados do relatório (planilha, CSV ou PDF)</source>
        <translation>Exportar los datos del informe (hoja de cálculo, CSV o PDF)</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Equipe de Venda</source>
        <translation>Equipo de ventas</translation>
    </message>
    <message>
        <source>Pesquisa Equipes de Venda</source>
        <translation>Buscar equipos de ventas</translation>
    </message>
    <message>
        <source>Agente de Vendas</source>
        <translation>Agente de ventas</translation>
    </message>
    <message>
        <source>Pesquisa Pecuaristas</source>
        <translation>Buscar agentes de ventas</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Período</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Aliquota (%)</source>
        <translation>Alícuota (%)</translation>
    </message>
    <message>
        <source>Opção de Impressão</source>
        <translation>Opción de impresión</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Analítico</translation>
    </message>
    <message>
        <source>Sintético</source>
        <translation>Sintético</translation>
    </message>
    <message>
        <source>Agrupamento</source>
        <translation>Agrupamiento</translation>
    </message>
    <message>
        <source>Equipe e Agente de Vendas</source>
        <translation>Equipo y agente de ventas</translation>
    </message>
    <message>
        <source>Quebrar Página por Agente de Vendas</source>
        <translation>Nueva página por agente de ventas</translation>
    </message>
    <message>
        <source>Imprimindo Comissões</source>
        <translation>Imprimiendo comisiones</translation>
    </message>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;Todas&gt;</translation>
    </message>
    <message>
        <source>&lt;Todos&gt;</source>
        <translation>&lt;Todos&gt;</translation>
    </message>
    <message>
        <source>Operação não permitida! 
É necessário informar um agente para exportar os registros.</source>
        <translation>¡Operación no permitida! 
Es necesario indicar un agente para exportar los registros.</translation>
    </message>
    <message>
        <source>Deseja exportar as comissões do agente %1 para txt? </source>
        <translation>¿Desea exportar las comisiones del agente %1 a txt? </translation>
    </message>
    <message>
        <source>Não foi localizado comissões para este agente!</source>
        <translation>¡No se encontraron comisiones para este agente!</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Gerando o relatório: %1 de %2 linhas</source>
        <translation>Generando el informe: %1 de %2 filas</translation>
    </message>
    <message>
        <source>Equipe de venda não encontrada! Verifique se o código foi digitado corretamente!</source>
        <translation>¡Equipo de ventas no encontrado! ¡Verifique que el código se haya escrito correctamente!</translation>
    </message>
</context>
<context>
    <name>vargo::commission::preview</name>
    <message>
        <source>Visualização de Impressão</source>
        <translation>Vista previa de impresión</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Cerrar</translation>
    </message>
</context>
<context>
    <name>vargo::erro::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Mensagem do sistema</source>
        <translation>Mensaje del sistema</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Consult_Form5</name>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Detalles</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Mostrar los detalles del elemento seleccionado</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Imprimir los datos de la consulta</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Gráfico</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Mostrar el gráfico de la consulta</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insertar un título&gt;</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Preview</name>
    <message>
        <source>Largura da Página</source>
        <translation>Ancho de página</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Página entera</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Tamaño normal</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Paginación</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>Primera página</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Salir</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Print_Form5</name>
    <message>
        <source>Aviso</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>O Arquivo informado já existe. <byte value="xd"/>
Deseja sobrescrever o arquivo existente?</source>
        <translation>El archivo indicado ya existe. <byte value="xd"/>
¿Desea sobrescribir el archivo existente?</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Relatório exportado com sucesso</source>
        <translation>Informe exportado con éxito</translation>
    </message>
    <message>
        <source>.:: Processo Concluído ::.</source>
        <translation>.:: Proceso concluido ::.</translation>
    </message>
    <message>
        <source>Exportação concluída! <byte value="xd"/>
Deseja visualizar a planilha?</source>
        <translation>¡Exportación concluida! <byte value="xd"/>
¿Desea ver la hoja de cálculo?</translation>
    </message>
    <message>
        <source>Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.</source>
        <translation>¡Error al generar el archivo! Verifique si está instalado el programa: Office u OpenOffice.</translation>
    </message>
    <message>
        <source>Erro ao Gerar Arquivo!<byte value="xd"/></source>
        <translation>¡Error al generar el archivo!<byte value="xd"/></translation>
    </message>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Advertencia ::.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar o Microsoft Excel ou o OpenOffice.<byte value="xd"/>
Verifique se algum destes softwares estão instalado!</source>
        <translation>No fue posible iniciar Microsoft Excel u OpenOffice.<byte value="xd"/>
¡Verifique si alguno de estos programas está instalado!</translation>
    </message>
    <message>
        <source>Relatorio</source>
        <translation>Reporte</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>Vea el informe en video</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>E&amp;xportar</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Envia</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Enviar correo</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_RelatorioExportar</name>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Sal&amp;var</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Formato</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Não foi informado o caminho para salvar o arquivo. Por favor, verifique!</source>
        <translation>No se indicó la ruta para guardar el archivo. ¡Por favor, verifique!</translation>
    </message>
    <message>
        <source>Arquivos PDF (*.pdf)</source>
        <translation>Archivos PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Planilhas Excel (*.xlsx)</source>
        <translation>Hojas de cálculo Excel (*.xlsx)</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal</name>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Iniciado por</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Terminado por</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal2</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal5</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal5Report</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar todos</translation>
    </message>
    <message>
        <source>Nenhum</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar todos</translation>
    </message>
    <message>
        <source>Inverter</source>
        <translation>Invertir</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir selección</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Indique una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TPesquisaBase</name>
    <message>
        <source>Pesquisa</source>
        <translation>Búsqueda</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>Nenhum registro encontrado.</source>
        <translation>No se encontró ningún registro.</translation>
    </message>
    <message>
        <source>Nenhum registro encontrado para &quot;%1&quot;.</source>
        <translation>No se encontró ningún registro para «%1».</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TPesquisaColuna</name>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Iniciado</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Terminado</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Conteniendo</translation>
    </message>
</context>
<context>
    <name>vargo::print</name>
    <message>
        <source>Trabalho %1 enviado para a impressora %2 (%3 página(s))</source>
        <translation>Trabajo %1 enviado a la impresora %2 (%3 página(s))</translation>
    </message>
</context>
<context>
    <name>vargo::report::ReportViewer</name>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
</context>
<context>
    <name>vargo::textprinter::PreviewDialog</name>
    <message>
        <source>Visualização de impressão</source>
        <translation>Vista previa de impresión</translation>
    </message>
    <message>
        <source>Primeira página (Home)</source>
        <translation>Primera página (Inicio)</translation>
    </message>
    <message>
        <source>Página anterior (PgUp)</source>
        <translation>Página anterior (RePág)</translation>
    </message>
    <message>
        <source>Próxima página (PgDn)</source>
        <translation>Página siguiente (AvPág)</translation>
    </message>
    <message>
        <source>Última página (End)</source>
        <translation>Última página (Fin)</translation>
    </message>
    <message>
        <source>Reduzir (-)</source>
        <translation>Reducir (-)</translation>
    </message>
    <message>
        <source>Ampliar (+)</source>
        <translation>Ampliar (+)</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir as páginas</source>
        <translation>Imprimir las páginas</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Fechar a visualização</source>
        <translation>Cerrar la vista previa</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source> (%1 folhas)</source>
        <translation> (%1 hojas)</translation>
    </message>
</context>
<context>
    <name>vargo::textprinter::TRDprint</name>
    <message>
        <source>Impressão</source>
        <translation>Impresión</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Enviando página %1 de %2...</source>
        <translation>Enviando la página %1 de %2...</translation>
    </message>
    <message>
        <source>Impressão concluída</source>
        <translation>Impresión concluida</translation>
    </message>
    <message>
        <source>Impresso em %1</source>
        <translation>Impreso en %1</translation>
    </message>
    <message>
        <source>Nada foi impresso.</source>
        <translation>No se imprimió nada.</translation>
    </message>
</context>
</TS>
